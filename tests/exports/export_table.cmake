# The library's twelve exported functions, in ordinal order (ordinal 1 first).
set(VELTRAX_EXPORTS
  TestCallFun
  TestShowForm
  RecvDataFromScale
  SendDataToScale
  DeleteDataFromScale
  RecvDataFromScale_Test
  SendDataToScale_Test
  DeleteDataFromScale_Test
  DoNotShowTransferDialog
  ShowTransferDialog
  SetApplicationPath
  SendOrDeleteDataToScale)
