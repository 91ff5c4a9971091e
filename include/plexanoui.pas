{ The interface of the PlexaNoUI library for Pascal hosts (Free Pascal,
  Delphi): the 15 functions as plexanoui.h declares them.

  Texts are zero-terminated Windows-1251 strings (PChar); a nil text counts
  as an empty text except where noted. Dates are TDateTime values (OLE
  Automation day counts). On 32-bit x86 every function is stdcall under its
  plain name.

  A failing function does not return. In the Windows DLL it raises a
  structured exception with the code PLEXANOUI_EXCEPTION_CODE, which a
  try..except block catches (as an EExternal, ExceptionRecord^.ExceptionCode);
  then PlexaNoUIGetLastError gives its message. On Linux the failure is a C++
  exception that a Pascal program cannot catch: call the functions there only
  where they succeed, or through a C++ shim. }
unit PlexaNoUI;

{$IFDEF FPC}
{$MODE OBJFPC}
{$ENDIF}

interface

const
{$IFDEF WINDOWS}
  PlexaNoUILibrary = 'plexanoui.dll';
{$ELSE}
  PlexaNoUILibrary = 'plexanoui';
{$ENDIF}
  PLEXANOUI_EXCEPTION_CODE = $E0504E55;
  PLEXANOUI_INTERFACE_VERSION = 1;

procedure InitPlexaNoUI(AReserved: LongInt; ADBUser, ADBPassword, ADBConnection, ALoginArg: PChar);
  stdcall; external PlexaNoUILibrary name 'InitPlexaNoUI';
procedure InitPlexaNoUIUser(AUserID: LongInt; AOperatorName, AUserText: PChar);
  stdcall; external PlexaNoUILibrary name 'InitPlexaNoUIUser';
procedure DeinitPlexaNoUI;
  stdcall; external PlexaNoUILibrary name 'DeinitPlexaNoUI';
{ AName must not be nil. }
function InsertPayer(AName, AEGN, AInDDS, ANM, AAddr, ATelefon, AFax, AEmail, APK, AComent,
  AMolName: PChar): LongInt;
  stdcall; external PlexaNoUILibrary name 'InsertPayer';
{ ASize = 0 asks for the size of the text with its zero byte. }
procedure PlexaNoUIVersion(var ASize: LongInt; ABuffer: PChar);
  stdcall; external PlexaNoUILibrary name 'PlexaNoUIVersion';
procedure PlexaNoUIGetLastError(var ASize: LongInt; ABuffer: PChar);
  stdcall; external PlexaNoUILibrary name 'PlexaNoUIGetLastError';
function InsertTaxOrder(ADocID, AGroup, ATaxID: LongInt; APrice: Double; AText, AExtNumber: PChar;
  AToDate: TDateTime; AYear, APerID: LongInt; AQuantity, ASinglePrice: Double; ATextSize: LongInt;
  ATextOut: PChar): LongInt;
  stdcall; external PlexaNoUILibrary name 'InsertTaxOrder';
function InsertTaxOrder2(ADocID, AGroup, ATaxID: LongInt; APrice: Double; AText, AExtNumber: PChar;
  AToDate: TDateTime; AYear, APerID: LongInt; AQuantity, ASinglePrice: Double; ATextSize: LongInt;
  ATextOut: PChar; APriceType: SmallInt): LongInt;
  stdcall; external PlexaNoUILibrary name 'InsertTaxOrder2';
procedure PayTaxOrders(AOrderIDs: PChar; APayWay: AnsiChar; ARealPayDate: TDateTime; ATextSize: LongInt;
  ATextOut: PChar; var APayDate: TDateTime; var AInvoiceID: LongInt);
  stdcall; external PlexaNoUILibrary name 'PayTaxOrders';
procedure EnumPayDocs(AInvoiceID: LongInt; var AHasPKW, AHasPKO, AHasBO, AHasInvoice: Boolean);
  stdcall; external PlexaNoUILibrary name 'EnumPayDocs';
procedure EnumPayDocsAdd(var APrintOrderVoucher, APrintInvVoucher: Boolean);
  stdcall; external PlexaNoUILibrary name 'EnumPayDocsAdd';
procedure PayDocGetTextStepOne(AInvoiceID, ADocType: LongInt; var ATextSize: LongInt);
  stdcall; external PlexaNoUILibrary name 'PayDocGetTextStepOne';
procedure PayDocGetTextStepTwo(ABuffer: PChar);
  stdcall; external PlexaNoUILibrary name 'PayDocGetTextStepTwo';
{ AReason must not be nil. }
procedure AnulInvoice(AInvoiceID: LongInt; AReason: PChar);
  stdcall; external PlexaNoUILibrary name 'AnulInvoice';
procedure GetTaxPrices(ATaxID: LongInt; var APrice, APrice2, APrice3: Double; var AFloatPrice: Boolean);
  stdcall; external PlexaNoUILibrary name 'GetTaxPrices';

implementation

end.
