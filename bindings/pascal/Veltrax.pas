{ Veltrax for Delphi and Free Pascal hosts: the library's twelve functions.

  On Windows they are stdcall in Veltrax.dll (the 32-bit DLL for a 32-bit
  program, the 64-bit one for a 64-bit program), with 8-bit texts in the
  system code page (PAnsiChar); on Linux cdecl in libveltrax.so. Free Pascal
  compiles the unit in Delphi mode. Call from the main thread, one call at a
  time.

  Finding the library: the program is linked against it. On Linux give fpc
  its folder with -Fl (fpc -Mdelphi -Fu<bindings/pascal> -Fl<build/native>
  host.pas; without it the linker says "cannot find -lveltrax"), and put the
  same folder on LD_LIBRARY_PATH when the program runs (without it the
  loader says "libveltrax.so.0: cannot open shared object file"). An
  installed library (the Debian package) needs neither. On Windows put
  Veltrax.dll of the program's bitness beside the executable.

    SetApplicationPath('C:\Shop\Scales');
    DoNotShowTransferDialog;
    Result := SendDataToScale('1,2', 1207, 'C:\Shop\items.txt', VELTRAX_HOST_DATA_FILE);
    if Result <> VELTRAX_OK then WriteLn('send: ', VeltraxResultText(Result)); }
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

  { Row states: a scale's final state, as ScaleAddress.ini [N] RESULT holds it. }
  VELTRAX_STATE_DONE = 0;
  VELTRAX_STATE_CONNECTING = 1;
  VELTRAX_STATE_TRANSFERRING = 2;
  VELTRAX_STATE_FILE_OPEN_ERROR = 3;
  VELTRAX_STATE_CONNECT_ERROR = 4;
  VELTRAX_STATE_TRANSFER_FAILED = 5;
  VELTRAX_STATE_HOST_LOOKUP_FAILED = 6;
  VELTRAX_STATE_NOT_REGISTERED = 7;
  VELTRAX_STATE_WRONG_PASSWORD = 8;
  VELTRAX_STATE_TIMEOUT = 9;
  VELTRAX_STATE_COMM_ERROR = 10;
  VELTRAX_STATE_USER_STOPPED = 11;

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

{ A result code in plain English, as strerror does for errno. }
function VeltraxResultText(Code: Integer): string;
{ A row state in plain English: 4 is 'connect error'. }
function VeltraxStateText(State: Integer): string;

implementation

uses
  SysUtils;

const
  StateTexts: array[0..11] of string = (
    'done', 'connecting', 'transferring', 'file open error', 'connect error',
    'transfer failed', 'host lookup failed', 'not registered', 'wrong password', 'timeout',
    'communication error', 'stopped by the user');

function VeltraxResultText(Code: Integer): string;
begin
  case Code of
    VELTRAX_OK: Result := 'every scale succeeded';
    VELTRAX_FAILED: Result := 'no usable scale, or a scale did not succeed';
    VELTRAX_BAD_FORMAT: Result := 'the data format was refused';
    VELTRAX_NO_FILE_OR_TABLE:
      Result := 'the data file is missing, or the table is not one of this operation''s';
    VELTRAX_NO_CONVERTER_OR_RANGE:
      Result := 'no converter for this table, or this table can only be deleted whole';
    VELTRAX_NOTHING_CONVERTED: Result := 'converting the data produced no frame';
    VELTRAX_STOPPED: Result := 'stopped by the operator';
  else
    Result := 'unknown result ' + IntToStr(Code);
  end;
end;

function VeltraxStateText(State: Integer): string;
begin
  if (State >= Low(StateTexts)) and (State <= High(StateTexts)) then
    Result := StateTexts[State]
  else
    Result := 'state ' + IntToStr(State);
end;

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
