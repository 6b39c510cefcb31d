/* A host as a Microsoft toolchain builds it: no C runtime, only the twelve
 * functions from Veltrax.lib. It is linked, never run; its import table shows
 * which names the loader will look up in Veltrax.dll. */
#include "veltrax.h"

int VELTRAX_CALL host_entry(void) {
  int sum = TestCallFun(1, 2, "x");
  TestShowForm();
  sum += RecvDataFromScale(1, 1207, 0, 0, "r.txt");
  sum += SendDataToScale("1", 1207, "s.txt", 0);
  sum += DeleteDataFromScale("1", 1207, 0, 0);
  sum += RecvDataFromScale_Test(1, 1207, 0, 0, "r.txt");
  sum += SendDataToScale_Test("1", 1207, "s.txt", 0);
  sum += DeleteDataFromScale_Test("1", 1207, 0, 0);
  DoNotShowTransferDialog();
  ShowTransferDialog();
  SetApplicationPath("");
  sum += SendOrDeleteDataToScale("1", 1207, "s.txt", 0, 1);
  return sum;
}
