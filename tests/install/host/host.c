/* A host built against an installed Veltrax: it links the library by its
 * header and calls the simplest export, which answers 0. */
#include <stdio.h>
#include <veltrax.h>

int main(void) {
  const int result = TestCallFun(20, 22, "installed");
  printf("TestCallFun returned %d\n", result);
  return result == 0 ? 0 : 1;
}
