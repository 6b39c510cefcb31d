{ Veltrax for Delphi and Free Pascal hosts: the library's twelve functions.

  On Windows they are stdcall in Veltrax.dll (the 32-bit DLL for a 32-bit
  program, the 64-bit one for a 64-bit program), with 8-bit texts in the
  system code page (PAnsiChar); on Linux cdecl in libveltrax.so. Free Pascal
  compiles the unit in Delphi mode. Call from the main thread, one call at a
  time.

    SetApplicationPath('C:\Shop\Scales');
    DoNotShowTransferDialog;
    Result := SendDataToScale('1,2', 1207, 'C:\Shop\items.txt', VELTRAX_HOST_DATA_FILE);
    if Result <> VELTRAX_OK then WriteLn('send: ', Result); }
unit Veltrax;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  VeltraxLibrary = 'Veltrax.dll';
{$ELSE}
  VeltraxLibrary = 'veltrax';
{$ENDIF}

  { Result codes of the transfer functions; -2 to -5 are start errors. }
  VELTRAX_OK = 0;
  VELTRAX_FAILED = -1;
  VELTRAX_BAD_FORMAT = -2;
  VELTRAX_NO_FILE_OR_TABLE = -3;
  VELTRAX_NO_CONVERTER_OR_RANGE = -4;
  VELTRAX_NOTHING_CONVERTED = -5;
  VELTRAX_STOPPED = 99;

  { DataFormat of the send functions. }
  VELTRAX_HOST_DATA_FILE = 0;
  VELTRAX_PREBUILT_FRAMES = 1;

{$IFDEF MSWINDOWS}
  {$DEFINE VELTRAX_STDCALL}
{$ENDIF}

function TestCallFun(A, B: Integer; Text: PAnsiChar): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
procedure TestShowForm;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function RecvDataFromScale(ScaleNo, DataType, FromNo, ToNo: Integer;
  DestFileName: PAnsiChar): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function SendDataToScale(ScaleNoList: PAnsiChar; DataType: Integer;
  DataFileName: PAnsiChar; DataFormat: Integer): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function DeleteDataFromScale(ScaleNoList: PAnsiChar;
  DataType, FromNo, ToNo: Integer): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function RecvDataFromScale_Test(ScaleNo, DataType, FromNo, ToNo: Integer;
  DestFileName: PAnsiChar): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function SendDataToScale_Test(ScaleNoList: PAnsiChar; DataType: Integer;
  DataFileName: PAnsiChar; DataFormat: Integer): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function DeleteDataFromScale_Test(ScaleNoList: PAnsiChar;
  DataType, FromNo, ToNo: Integer): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
procedure DoNotShowTransferDialog;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
procedure ShowTransferDialog;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
procedure SetApplicationPath(Path: PAnsiChar);
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}
function SendOrDeleteDataToScale(ScaleNoList: PAnsiChar; DataType: Integer;
  DataFileName: PAnsiChar; DataFormat, DeleteFlag: Integer): Integer;
  {$IFDEF VELTRAX_STDCALL} stdcall; {$ELSE} cdecl; {$ENDIF}

implementation

function TestCallFun; external VeltraxLibrary name 'TestCallFun';
procedure TestShowForm; external VeltraxLibrary name 'TestShowForm';
function RecvDataFromScale; external VeltraxLibrary name 'RecvDataFromScale';
function SendDataToScale; external VeltraxLibrary name 'SendDataToScale';
function DeleteDataFromScale; external VeltraxLibrary name 'DeleteDataFromScale';
function RecvDataFromScale_Test; external VeltraxLibrary name 'RecvDataFromScale_Test';
function SendDataToScale_Test; external VeltraxLibrary name 'SendDataToScale_Test';
function DeleteDataFromScale_Test; external VeltraxLibrary name 'DeleteDataFromScale_Test';
procedure DoNotShowTransferDialog; external VeltraxLibrary name 'DoNotShowTransferDialog';
procedure ShowTransferDialog; external VeltraxLibrary name 'ShowTransferDialog';
procedure SetApplicationPath; external VeltraxLibrary name 'SetApplicationPath';
function SendOrDeleteDataToScale; external VeltraxLibrary name 'SendOrDeleteDataToScale';

end.
