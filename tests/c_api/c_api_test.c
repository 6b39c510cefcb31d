/* Calls the library through its public header from plain C, linked as a host
 * links it. Checks the results it can see itself; run_c_api_test.cmake checks
 * the message texts on standard error.
 * Usage: c_api_test APPLICATION_FOLDER */
#define _POSIX_C_SOURCE 200809L
#include <limits.h>
#include <stdio.h>
#include <time.h>

#include "veltrax.h"

static int failures = 0;

static void Expect(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

static double SecondsNow(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  double started;
  double elapsed;

  if (argc != 2) {
    fprintf(stderr, "usage: %s APPLICATION_FOLDER\n", argv[0]);
    return 2;
  }
  SetApplicationPath(argv[1]);
  ShowTransferDialog();
  DoNotShowTransferDialog();

  Expect(TestCallFun(2, 3, "c api") == 0, "TestCallFun(2, 3) returns 0");
  Expect(TestCallFun(INT_MAX, 1, "wrap") == 0, "TestCallFun(INT_MAX, 1) returns 0");

  /* The empty dialog runs modally until it closes itself about 2.5 s later;
   * hiding applies to transfer calls only, so this one still waits. */
  started = SecondsNow();
  TestShowForm();
  elapsed = SecondsNow() - started;
  fprintf(stderr, "TestShowForm returned after %.2f s\n", elapsed);
  Expect(elapsed >= 1.5, "TestShowForm waits for the dialog to close itself");

  ShowTransferDialog();
  /* An empty text and no text both fall back to the host's folder. */
  SetApplicationPath("");
  SetApplicationPath(NULL);

  if (failures != 0) {
    return 1;
  }
  printf("c_api_test passed\n");
  return 0;
}
