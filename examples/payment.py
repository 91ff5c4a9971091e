#!/usr/bin/env python3
"""A whole payment at the cash desk from Python, through the C interface
(libplexanoui-c) and the standard ctypes module: initialise, log in, register
a payer, create a tax order, try to pay an order that does not exist (refused:
the message is read and the session goes on), pay the real one, fetch the text
of its cash receipt order, annul the payment, finish.

    payment.py CONNECTION USERS-FILE [TAX-ID]

The arguments are those of payment.c. The library is loaded by its soname
(the system's library path, LD_LIBRARY_PATH) unless PLEXA_C_LIBRARY names
its file.
"""
import ctypes
import os
import sys

ENCODING = "cp1251"  # every text the library takes and gives
OK = 0
Int = ctypes.c_int32
IntRef = ctypes.POINTER(ctypes.c_int32)
Bool = ctypes.c_ubyte
BoolRef = ctypes.POINTER(ctypes.c_ubyte)
Text = ctypes.c_char_p
Date = ctypes.c_double

SIGNATURES = {
    "PlexaC_InitPlexaNoUI": [Int, Text, Text, Text, Text],
    "PlexaC_InitPlexaNoUIUser": [Int, Text, Text],
    "PlexaC_DeinitPlexaNoUI": [],
    "PlexaC_InsertPayer": [Text] * 11 + [IntRef],
    "PlexaC_PlexaNoUIVersion": [IntRef, ctypes.c_char_p],
    "PlexaC_PlexaNoUIGetLastError": [IntRef, ctypes.c_char_p],
    "PlexaC_InsertTaxOrder": [Int, Int, Int, ctypes.c_double, Text, Text, Date, Int, Int, ctypes.c_double,
                              ctypes.c_double, Int, ctypes.c_char_p, IntRef],
    "PlexaC_PayTaxOrders": [Text, ctypes.c_char, Date, Int, ctypes.c_char_p, ctypes.POINTER(Date), IntRef],
    "PlexaC_EnumPayDocs": [Int, BoolRef, BoolRef, BoolRef, BoolRef],
    "PlexaC_PayDocGetTextStepOne": [Int, Int, IntRef],
    "PlexaC_PayDocGetTextStepTwo": [ctypes.c_char_p],
    "PlexaC_AnulInvoice": [Int, Text],
}


class PlexaError(Exception):
    pass


class Plexa:
    """The functions of the C interface, each raising PlexaError with the
    library's message when it returns a failure."""

    def __init__(self, path):
        self._lib = ctypes.CDLL(path)
        for name, args in SIGNATURES.items():
            function = getattr(self._lib, name)
            function.argtypes = args
            function.restype = ctypes.c_int

    def last_error(self):
        size = Int(0)
        self._lib.PlexaC_PlexaNoUIGetLastError(ctypes.byref(size), None)
        if size.value == 0:
            return ""
        buffer = ctypes.create_string_buffer(size.value)
        self._lib.PlexaC_PlexaNoUIGetLastError(ctypes.byref(size), buffer)
        return buffer.value.decode(ENCODING)

    def __getattr__(self, name):
        function = getattr(self._lib, "PlexaC_" + name)

        def call(*args):
            if function(*args) != OK:
                raise PlexaError(self.last_error())
        return call


def text(value):
    return value.encode(ENCODING)


def main(argv):
    if len(argv) < 3:
        print("usage: payment.py CONNECTION USERS-FILE [TAX-ID]", file=sys.stderr)
        return 2
    tax = int(argv[3]) if len(argv) > 3 else 7
    plexa = Plexa(os.environ.get("PLEXA_C_LIBRARY", "libplexanoui-c.so.6"))

    size = Int(0)
    plexa.PlexaNoUIVersion(ctypes.byref(size), None)
    version = ctypes.create_string_buffer(size.value)
    plexa.PlexaNoUIVersion(ctypes.byref(size), version)
    print("interface version", version.value.decode(ENCODING))

    # Empty user and password: the installation's default login.
    plexa.InitPlexaNoUI(0, b"", b"", text(argv[1]), text(argv[2]))
    plexa.InitPlexaNoUIUser(1, text("Мария Петрова"), None)
    payer = Int(0)
    plexa.InsertPayer(text("Иван Петров Иванов"), b"7501010010", None, text("София"), None, None, None, None,
                      None, None, None, ctypes.byref(payer))
    print("payer", payer.value)

    # Price 0: the catalogue's price; the order's text comes back in out.
    out = ctypes.create_string_buffer(256)
    order = Int(0)
    plexa.InsertTaxOrder(0, 0, tax, 0.0, None, b"42", 0.0, 0, payer, 0.0, 0.0, len(out), out, ctypes.byref(order))
    print("order %d: %s" % (order.value, out.value.decode(ENCODING)))

    paid_on, invoice = Date(0), Int(0)
    try:
        plexa.PayTaxOrders(b"999999", b"C", 0.0, len(out), out, ctypes.byref(paid_on), ctypes.byref(invoice))
    except PlexaError as refusal:
        print("refused as expected:", refusal)
    else:
        print("an order that does not exist was paid", file=sys.stderr)
        return 1

    plexa.PayTaxOrders(str(order.value).encode(), b"C", 0.0, len(out), out, ctypes.byref(paid_on),
                       ctypes.byref(invoice))
    print("document %d: %s" % (invoice.value, out.value.decode(ENCODING)))

    flags = [Bool(0) for _ in range(4)]
    plexa.EnumPayDocs(invoice, *(ctypes.byref(flag) for flag in flags))
    if not flags[1].value:
        print("the payment has no cash receipt order", file=sys.stderr)
        return 1
    # Document type 2: the cash receipt order. The size counts the zero.
    plexa.PayDocGetTextStepOne(invoice, 2, ctypes.byref(size))
    document = ctypes.create_string_buffer(size.value)
    plexa.PayDocGetTextStepTwo(document)
    lines = document.value.decode(ENCODING).splitlines()
    print("cash receipt order of %d bytes; its head:" % (size.value - 1))
    for line in lines[:3]:
        print(" ", line)

    plexa.AnulInvoice(invoice, text("въведено погрешно"))
    print("document %d annulled" % invoice.value)
    plexa.DeinitPlexaNoUI()
    print("done")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except PlexaError as failure:
        print("failed:", failure, file=sys.stderr)
        sys.exit(1)
