/* A minimal host: loads the library with dlopen, takes all twelve functions
 * by name, points the library at a fresh settings folder and calls the two
 * test functions.
 * Usage: veltrax_demo_host LIBRARY APPLICATION_FOLDER */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

typedef int (*TestCallFunFn)(int, int, const char*);
typedef void (*VoidFn)(void);
typedef void (*SetApplicationPathFn)(const char*);

static const char* const kExportNames[12] = {"TestCallFun",
                                             "TestShowForm",
                                             "RecvDataFromScale",
                                             "SendDataToScale",
                                             "DeleteDataFromScale",
                                             "RecvDataFromScale_Test",
                                             "SendDataToScale_Test",
                                             "DeleteDataFromScale_Test",
                                             "DoNotShowTransferDialog",
                                             "ShowTransferDialog",
                                             "SetApplicationPath",
                                             "SendOrDeleteDataToScale"};

static double SecondsNow(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  void* exports[12];
  void* library;
  int i;
  int result;
  double started;

  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY APPLICATION_FOLDER\n", argv[0]);
    return 2;
  }
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  printf("Loaded %s\n", argv[1]);
  for (i = 0; i < 12; ++i) {
    exports[i] = dlsym(library, kExportNames[i]);
    if (exports[i] == NULL) {
      fprintf(stderr, "the library lacks %s\n", kExportNames[i]);
      return 1;
    }
  }
  printf("Found all twelve functions by name\n");

  ((SetApplicationPathFn)exports[10])(argv[2]);
  printf("SetApplicationPath(\"%s\")\n", argv[2]);

  /* The message box of a test function is one line on standard error here. */
  fflush(stdout);
  result = ((TestCallFunFn)exports[0])(2, 3, "demo");
  printf("TestCallFun(2, 3, \"demo\") returned %d\n", result);

  printf("TestShowForm(): the empty progress dialog runs until it closes itself\n");
  fflush(stdout);
  started = SecondsNow();
  ((VoidFn)exports[1])();
  printf("TestShowForm() returned after %.1f s\n", SecondsNow() - started);

  /* Workers may outlive a call, so a host keeps the library loaded. */
  return result == 0 ? 0 : 1;
}
