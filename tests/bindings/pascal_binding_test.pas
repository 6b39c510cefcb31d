{ The Pascal unit against libveltrax.so and one simulated scale, compiled in
  Delphi mode: a send, a delete, a receive into a file and a start error, each
  checked against what the scale holds, and the codes and states in English.

  Usage: pascal_binding_test LIBRARY APP_FOLDER ITEMS_FILE }
program pascal_binding_test;

{$MODE DELPHI}

uses
  SysUtils, Classes, Veltrax;

var
  Failures: Integer = 0;

procedure Check(Ok: Boolean; const What: string);
begin
  if Ok then WriteLn('ok   ', What) else WriteLn('FAIL ', What);
  if not Ok then Inc(Failures);
end;

{ The record numbers of a received UTF-16LE file, one per line, joined by commas. }
function ReceivedNumbers(const Path: string): string;
var
  Stream: TFileStream;
  Units: array of WideChar;
  Text: UnicodeString;
  Lines: TStringList;
  Line: string;
  I: Integer;
begin
  Result := '';
  if not FileExists(Path) then Exit;
  Stream := TFileStream.Create(Path, fmOpenRead);
  try
    SetLength(Units, Stream.Size div 2);
    if Length(Units) > 0 then Stream.ReadBuffer(Units[0], Length(Units) * 2);
  finally
    Stream.Free;
  end;
  SetString(Text, PWideChar(Units), Length(Units));
  if (Length(Text) > 0) and (Text[1] = #$FEFF) then Delete(Text, 1, 1);
  Lines := TStringList.Create;
  try
    Lines.Text := UTF8Encode(Text);
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      if Line = '' then Continue;
      if Pos(',', Line) > 0 then Line := Copy(Line, 1, Pos(',', Line) - 1);
      if Result <> '' then Result := Result + ',';
      Result := Result + Line;
    end;
  finally
    Lines.Free;
  end;
end;

procedure CheckText(const Got, Want: string);
begin
  Check(Got = Want, 'text "' + Want + '" (got "' + Got + '")');
end;

var
  App, Items, Received, Numbers: AnsiString;
  Code: Integer;
begin
  CheckText(VeltraxResultText(VELTRAX_OK), 'every scale succeeded');
  CheckText(VeltraxResultText(VELTRAX_FAILED), 'no usable scale, or a scale did not succeed');
  CheckText(VeltraxResultText(-3),
    'the data file is missing, or the table is not one of this operation''s');
  CheckText(VeltraxResultText(99), 'stopped by the operator');
  CheckText(VeltraxResultText(7), 'unknown result 7');
  CheckText(VeltraxStateText(VELTRAX_STATE_DONE), 'done');
  CheckText(VeltraxStateText(VELTRAX_STATE_CONNECT_ERROR), 'connect error');
  CheckText(VeltraxStateText(8), 'wrong password');
  CheckText(VeltraxStateText(11), 'stopped by the user');
  CheckText(VeltraxStateText(12), 'state 12');
  App := ParamStr(2);
  Items := ParamStr(3);
  SetApplicationPath(PAnsiChar(App));
  DoNotShowTransferDialog;

  Check(SendDataToScale('1', 1207, PAnsiChar(Items), VELTRAX_HOST_DATA_FILE) = VELTRAX_OK,
    'send of items 1001-1003');
  Check(DeleteDataFromScale('1', 1207, 1002, 1002) = VELTRAX_OK, 'delete of item 1002');
  Received := App + '/received.txt';
  Check(RecvDataFromScale(1, 1207, 0, 0, PAnsiChar(Received)) = VELTRAX_OK,
    'receive of the item table');
  Numbers := ReceivedNumbers(Received);
  Check(Numbers = '1001,1003', 'the scale holds items 1001 and 1003 (got ' + Numbers + ')');

  Code := SendDataToScale('1', 1207, PAnsiChar(App + '/missing.txt'), VELTRAX_HOST_DATA_FILE);
  Check(Code = VELTRAX_NO_FILE_OR_TABLE,
    'a missing data file is start error -3 (got ' + IntToStr(Code) + ')');

  if Failures = 0 then WriteLn('all checks passed') else WriteLn(Failures, ' checks failed');
  if Failures > 0 then Halt(1);
end.
