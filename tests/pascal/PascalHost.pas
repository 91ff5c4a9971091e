{ A Free Pascal host of the Linux i386 library, declaring the functions
  through the PlexaNoUI unit: every export on its success path against an
  embedded database with the sample installation. A declaration that
  disagreed with the library's (a wrong type, a missing var, another calling
  convention) would show here as a wrong value or a broken stack.
  Arguments: the connection text and the users file.
  Prints one line per failed check and "N checks, F failed". }
program PascalHost;

{$MODE OBJFPC}{$H+}{$ASMMODE INTEL}

uses
  SysUtils, PlexaNoUI;

var
  Checks, Failures: Integer;

procedure Check(Ok: Boolean; const What: string);
begin
  Inc(Checks);
  if not Ok then
  begin
    Inc(Failures);
    WriteLn('FAIL: ', What);
  end;
end;

function LastError: string;
var
  Size: LongInt;
begin
  Size := 0;
  PlexaNoUIGetLastError(Size, nil);
  if Size = 0 then
    Exit('');
  SetLength(Result, Size);
  PlexaNoUIGetLastError(Size, PChar(Result));
  SetLength(Result, Size - 1);
end;

{ Runs between two calls: the stack pointer must be where it was. }
function StackPointer: PtrUInt; assembler; nostackframe;
asm
  lea eax, [esp + 4]
end;

var
  Size, Payer, Order, Order2, Invoice, TextSize: LongInt;
  Buffer: array[0..255] of Char;
  Version, DocumentText: string;
  Price, Price2, Price3: Double;
  Floating, OrderVoucher, InvVoucher, HasPKW, HasPKO, HasBO, HasInvoice: Boolean;
  PayDate: TDateTime;
  Before: PtrUInt;
begin
  Checks := 0;
  Failures := 0;
  if ParamCount < 2 then
  begin
    WriteLn('usage: PascalHost CONNECTION USERS-FILE');
    Halt(2);
  end;

  Size := 0;
  PlexaNoUIVersion(Size, nil);
  Check(Size = 2, 'the version''s size is 2');
  SetLength(Version, Size);
  PlexaNoUIVersion(Size, PChar(Version));
  Check((Version[1] = '1') and (Version[2] = #0), 'the version is "1"');

  Before := StackPointer;
  InitPlexaNoUI(0, 'SYSDBA', 'masterkey', PChar(ParamStr(1)), PChar(ParamStr(2)));
  Check(StackPointer = Before, 'InitPlexaNoUI removes its argument bytes');
  InitPlexaNoUIUser(1, 'Maria Petrova', '');
  Check(LastError = '', 'no last error after the login');

  Payer := InsertPayer('Ivan Petrov Ivanov', '7501010010', nil, 'Byalo pole', 'Vitosha 12', nil, nil, nil, nil,
    nil, nil);
  Check(Payer > 0, 'InsertPayer gives the payer''s identifier');

  Price := -1;
  Floating := True;
  Before := StackPointer;
  GetTaxPrices(6, Price, Price2, Price3, Floating);
  Check(StackPointer = Before, 'GetTaxPrices removes its argument bytes');
  Check(Price > 0, 'GetTaxPrices writes the catalogue price');

  FillChar(Buffer, SizeOf(Buffer), 0);
  Before := StackPointer;
  Order := InsertTaxOrder(0, 0, 6, 0, nil, nil, 0, 0, Payer, 0, 0, SizeOf(Buffer), @Buffer[0]);
  Check(StackPointer = Before, 'InsertTaxOrder removes its argument bytes');
  Check(Order > 0, 'InsertTaxOrder gives the order''s identifier');
  Check(StrLen(Buffer) > 0, 'InsertTaxOrder writes its text');
  Order2 := InsertTaxOrder2(0, 0, 1, 124.6, 'Property tax', nil, 0, 2026, Payer, 0, 0, 0, nil, 0);
  Check(Order2 > Order, 'InsertTaxOrder2 gives a new order''s identifier');

  FillChar(Buffer, SizeOf(Buffer), 0);
  Invoice := 0;
  PayDate := 0;
  Before := StackPointer;
  PayTaxOrders(PChar(IntToStr(Order) + ',' + IntToStr(Order2)), 'C', 0, SizeOf(Buffer), @Buffer[0], PayDate,
    Invoice);
  Check(StackPointer = Before, 'PayTaxOrders removes its argument bytes');
  Check(Invoice > 0, 'PayTaxOrders writes the document''s identifier');
  Check(PayDate > 40000, 'PayTaxOrders writes the pay date');
  Check(StrLen(Buffer) > 0, 'PayTaxOrders writes the designation');

  HasPKW := True; HasPKO := False; HasBO := True; HasInvoice := True;
  EnumPayDocs(Invoice, HasPKW, HasPKO, HasBO, HasInvoice);
  Check(HasPKO and not HasPKW and not HasBO, 'a cash payment has a cash receipt order only');
  OrderVoucher := Boolean(7); InvVoucher := Boolean(7);
  EnumPayDocsAdd(OrderVoucher, InvVoucher);
  Check((Ord(OrderVoucher) <= 1) and (Ord(InvVoucher) <= 1), 'EnumPayDocsAdd writes both Booleans');

  TextSize := 0;
  PayDocGetTextStepOne(Invoice, 2, TextSize);
  Check(TextSize > 1, 'PayDocGetTextStepOne gives the size of the cash receipt order');
  SetLength(DocumentText, TextSize);
  PayDocGetTextStepTwo(PChar(DocumentText));
  Check(Length(PChar(DocumentText)) = TextSize - 1, 'PayDocGetTextStepTwo copies the whole text');

  Before := StackPointer;
  AnulInvoice(Invoice, 'a Pascal host''s test');
  Check(StackPointer = Before, 'AnulInvoice removes its argument bytes');
  Check(LastError = '', 'no last error after the annulment');
  DeinitPlexaNoUI;

  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
