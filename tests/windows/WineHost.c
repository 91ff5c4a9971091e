/* A Windows host of plexanoui.dll, run under Wine. It declares the 15
 * functions itself, as a host in any language does (stdcall, plain names,
 * the argument types of the interface), loads the DLL by name and checks the
 * frame of every call that needs no database: the sizing calls, that no
 * buffer is written past its size (guard bytes), the guard messages, that a
 * failure arrives as a structured exception with the library's code and the
 * message that the last error text repeats, that each call removes exactly
 * its arguments from the stack, that InitPlexaNoUI fails cleanly without
 * fbclient.dll, and that the host goes on after every failure.
 * Prints one line per failed check and "N checks, F failed"; exit code 1 on
 * any failure. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t Integer;
typedef unsigned char Boolean;

typedef void(__stdcall* TInitPlexaNoUI)(Integer, const char*, const char*, const char*, const char*);
typedef void(__stdcall* TInitPlexaNoUIUser)(Integer, const char*, const char*);
typedef void(__stdcall* TDeinitPlexaNoUI)(void);
typedef Integer(__stdcall* TInsertPayer)(const char*, const char*, const char*, const char*, const char*,
                                         const char*, const char*, const char*, const char*, const char*,
                                         const char*);
typedef void(__stdcall* TSizedText)(Integer*, char*);
typedef Integer(__stdcall* TInsertTaxOrder)(Integer, Integer, Integer, double, const char*, const char*, double,
                                            Integer, Integer, double, double, Integer, char*);
typedef Integer(__stdcall* TInsertTaxOrder2)(Integer, Integer, Integer, double, const char*, const char*, double,
                                             Integer, Integer, double, double, Integer, char*, int16_t);
typedef void(__stdcall* TPayTaxOrders)(const char*, char, double, Integer, char*, double*, Integer*);
typedef void(__stdcall* TEnumPayDocs)(Integer, Boolean*, Boolean*, Boolean*, Boolean*);
typedef void(__stdcall* TEnumPayDocsAdd)(Boolean*, Boolean*);
typedef void(__stdcall* TPayDocGetTextStepOne)(Integer, Integer, Integer*);
typedef void(__stdcall* TPayDocGetTextStepTwo)(char*);
typedef void(__stdcall* TAnulInvoice)(Integer, const char*);
typedef void(__stdcall* TGetTaxPrices)(Integer, double*, double*, double*, Boolean*);

/* The code of the library's structured exception. */
#define LIBRARY_EXCEPTION_CODE 0xE0504E55u

static struct {
    TInitPlexaNoUI InitPlexaNoUI;
    TInitPlexaNoUIUser InitPlexaNoUIUser;
    TDeinitPlexaNoUI DeinitPlexaNoUI;
    TInsertPayer InsertPayer;
    TSizedText PlexaNoUIVersion;
    TSizedText PlexaNoUIGetLastError;
    TInsertTaxOrder InsertTaxOrder;
    TInsertTaxOrder2 InsertTaxOrder2;
    TPayTaxOrders PayTaxOrders;
    TEnumPayDocs EnumPayDocs;
    TEnumPayDocsAdd EnumPayDocsAdd;
    TPayDocGetTextStepOne PayDocGetTextStepOne;
    TPayDocGetTextStepTwo PayDocGetTextStepTwo;
    TAnulInvoice AnulInvoice;
    TGetTaxPrices GetTaxPrices;
} lib;

static int checks, failures;

static void check(int ok, const char* what, const char* detail) {
    ++checks;
    if (!ok) {
        ++failures;
        printf("FAIL: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    }
}

/* ---- catching the structured exception -------------------------------- */

/* A frame of the thread's exception handler list, registered on the stack
 * around one call; its handler records the exception and jumps back. */
typedef struct TCatch {
    EXCEPTION_REGISTRATION_RECORD record; /* first: the handler gets its address */
    void* jump[5];
    DWORD code;
    char message[2048];
} TCatch;

static EXCEPTION_REGISTRATION_RECORD* handlerList(void) {
    EXCEPTION_REGISTRATION_RECORD* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

static void setHandlerList(EXCEPTION_REGISTRATION_RECORD* head) {
    __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

static EXCEPTION_DISPOSITION __cdecl catchHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                  void* dispatcher) {
    (void)context;
    (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    TCatch* caught = (TCatch*)frame;
    caught->code = record->ExceptionCode;
    caught->message[0] = 0;
    if (record->NumberParameters >= 1 && record->ExceptionInformation[0])
        lstrcpynA(caught->message, (const char*)record->ExceptionInformation[0], sizeof caught->message);
    __builtin_longjmp(caught->jump, 1);
}

/* What one call did: returned, or raised (with its code and message), and
 * whether the stack pointer came back where it was. */
typedef struct TOutcome {
    int raised;
    DWORD code;
    char message[2048];
    int stackKept;
} TOutcome;

typedef void (*TCall)(void* arguments, int* stackKept);

static TOutcome run(TCall call, void* arguments) {
    TOutcome outcome = {0, 0, "", 1};
    volatile TCatch caught;
    memset((void*)&caught, 0, sizeof caught);
    caught.record.Handler = (PEXCEPTION_ROUTINE)catchHandler;
    caught.record.Next = handlerList();
    setHandlerList((EXCEPTION_REGISTRATION_RECORD*)&caught.record);
    if (__builtin_setjmp((void**)caught.jump) == 0) {
        call(arguments, &outcome.stackKept);
    } else {
        outcome.raised = 1;
        outcome.code = caught.code;
        lstrcpynA(outcome.message, (const char*)caught.message, sizeof outcome.message);
    }
    setHandlerList(caught.record.Next);
    return outcome;
}

/* Reads the stack pointer before and after one call of a stdcall function:
 * a function that removed other than its argument bytes leaves it moved. */
#define STACK_POINTER(into) __asm__ volatile("movl %%esp, %0" : "=r"(into) : : "memory")
#define MEASURED(stackKept, statement)    \
    do {                                  \
        uintptr_t before, after;          \
        STACK_POINTER(before);            \
        statement;                        \
        STACK_POINTER(after);             \
        *(stackKept) = before == after;   \
    } while (0)

/* ---- the calls -------------------------------------------------------- */

typedef struct TBuffer {
    char bytes[64];
} TBuffer;

/* Fills a buffer with guard bytes; true when every byte from `from` on is
 * still a guard byte. */
static void guard(TBuffer* b) { memset(b->bytes, 0x5A, sizeof b->bytes); }
static int untouchedFrom(const TBuffer* b, int from) {
    for (int i = from; i < (int)sizeof b->bytes; ++i)
        if ((unsigned char)b->bytes[i] != 0x5A) return 0;
    return 1;
}

typedef struct TSizedArgs {
    TSizedText function;
    Integer size;
    TBuffer buffer;
} TSizedArgs;

static void callSized(void* p, int* kept) {
    TSizedArgs* a = p;
    MEASURED(kept, a->function(&a->size, a->buffer.bytes));
}

/* The last error text through the sizing call and the copy into a buffer of
 * exactly that size; the byte after it must stay a guard byte. */
static void lastError(char* text, int room) {
    Integer size = 0;
    text[0] = 0;
    lib.PlexaNoUIGetLastError(&size, 0);
    if (size <= 0) return;
    if (size >= room) {
        check(0, "the last error text fits the host's buffer", 0);
        return;
    }
    memset(text, 0x5A, (size_t)room);
    lib.PlexaNoUIGetLastError(&size, text);
    check((unsigned char)text[size] == 0x5A && text[size - 1] == 0, "the last error text fills its size exactly", 0);
    text[size] = 0;
}

static void callInsertPayer(void* p, int* kept) {
    (void)p;
    MEASURED(kept, lib.InsertPayer("Payer", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}
static void callInsertTaxOrder(void* p, int* kept) {
    MEASURED(kept, lib.InsertTaxOrder(1, 2, 3, 4.5, "text", "ext", 45000.0, 2026, 7, 1.0, 4.5, 64, (char*)p));
}
static void callInsertTaxOrder2(void* p, int* kept) {
    MEASURED(kept, lib.InsertTaxOrder2(1, 2, 3, 4.5, "text", "ext", 45000.0, 2026, 7, 1.0, 4.5, 64, (char*)p, 1));
}
static void callPayTaxOrders(void* p, int* kept) {
    double payDate = 0;
    Integer invoice = 0;
    MEASURED(kept, lib.PayTaxOrders("1,2", 'C', 45000.0, 64, (char*)p, &payDate, &invoice));
}
static void callEnumPayDocs(void* p, int* kept) {
    Boolean* flags = p;
    MEASURED(kept, lib.EnumPayDocs(1, &flags[0], &flags[1], &flags[2], &flags[3]));
}
static void callEnumPayDocsAdd(void* p, int* kept) {
    Boolean* flags = p;
    MEASURED(kept, lib.EnumPayDocsAdd(&flags[0], &flags[1]));
}
static void callStepOne(void* p, int* kept) { MEASURED(kept, lib.PayDocGetTextStepOne(1, 1, (Integer*)p)); }
static void callStepTwo(void* p, int* kept) { MEASURED(kept, lib.PayDocGetTextStepTwo((char*)p)); }
static void callAnulInvoice(void* p, int* kept) {
    (void)p;
    MEASURED(kept, lib.AnulInvoice(1, "reason"));
}
static void callGetTaxPrices(void* p, int* kept) {
    double* prices = p;
    Boolean floating = 0;
    MEASURED(kept, lib.GetTaxPrices(1, &prices[0], &prices[1], &prices[2], &floating));
}
static void callInit(void* p, int* kept) {
    MEASURED(kept, lib.InitPlexaNoUI(0, "SYSDBA", "masterkey", (const char*)p, ""));
}
static void callInitUser(void* p, int* kept) {
    (void)p;
    MEASURED(kept, lib.InitPlexaNoUIUser(1, "Operator", ""));
}
static void callDeinit(void* p, int* kept) {
    (void)p;
    MEASURED(kept, lib.DeinitPlexaNoUI());
}

/* A call that must fail with exactly this message, as a structured exception
 * of the library whose message the last error text repeats. */
static void expectRaised(const char* name, TCall call, void* arguments, const char* message, int prefixOnly) {
    char what[256];
    TOutcome o = run(call, arguments);
    snprintf(what, sizeof what, "%s raises the library's exception", name);
    check(o.raised && o.code == LIBRARY_EXCEPTION_CODE, what, o.raised ? o.message : "returned");
    snprintf(what, sizeof what, "%s's message", name);
    const int same = prefixOnly ? strncmp(o.message, message, strlen(message)) == 0 : strcmp(o.message, message) == 0;
    check(same, what, o.message);
    char last[2048];
    lastError(last, sizeof last);
    snprintf(what, sizeof what, "%s's message is the last error text", name);
    check(strcmp(last, o.message) == 0, what, last);
}

static void expectReturned(const char* name, TCall call, void* arguments) {
    char what[256];
    TOutcome o = run(call, arguments);
    snprintf(what, sizeof what, "%s returns", name);
    check(!o.raised, what, o.message);
    snprintf(what, sizeof what, "%s removes its argument bytes", name);
    check(o.stackKept, what, 0);
}

static FARPROC function(HMODULE dll, const char* name) {
    FARPROC f = GetProcAddress(dll, name);
    check(f != 0, "the DLL exports its function under the plain name", name);
    return f;
}

int main(int argc, char** argv) {
    const char* dllPath = argc > 1 ? argv[1] : "plexanoui.dll";
    HMODULE dll = LoadLibraryA(dllPath);
    if (!dll) {
        printf("FAIL: cannot load %s (error %lu)\n", dllPath, (unsigned long)GetLastError());
        return 1;
    }
#define LOOK_UP(name) lib.name = (T##name)(void*)function(dll, #name)
    LOOK_UP(InitPlexaNoUI);
    LOOK_UP(InitPlexaNoUIUser);
    LOOK_UP(DeinitPlexaNoUI);
    LOOK_UP(InsertPayer);
    lib.PlexaNoUIVersion = (TSizedText)(void*)function(dll, "PlexaNoUIVersion");
    lib.PlexaNoUIGetLastError = (TSizedText)(void*)function(dll, "PlexaNoUIGetLastError");
    LOOK_UP(InsertTaxOrder);
    LOOK_UP(InsertTaxOrder2);
    LOOK_UP(PayTaxOrders);
    LOOK_UP(EnumPayDocs);
    LOOK_UP(EnumPayDocsAdd);
    LOOK_UP(PayDocGetTextStepOne);
    LOOK_UP(PayDocGetTextStepTwo);
    LOOK_UP(AnulInvoice);
    LOOK_UP(GetTaxPrices);
    if (failures) return 1;

    /* The sizing calls: the size first, then the copy, never past the size. */
    {
        TSizedArgs a = {lib.PlexaNoUIVersion, 0, {{0}}};
        guard(&a.buffer);
        expectReturned("PlexaNoUIVersion", callSized, &a);
        check(a.size == 2 && untouchedFrom(&a.buffer, 0), "the version's sizing call answers 2, copies nothing", 0);
        a.size = 2;
        run(callSized, &a);
        check(memcmp(a.buffer.bytes, "1", 2) == 0 && untouchedFrom(&a.buffer, 2), "the version is \"1\"", 0);
        guard(&a.buffer);
        a.size = 1;
        run(callSized, &a);
        check(a.buffer.bytes[0] == 0 && untouchedFrom(&a.buffer, 1), "a 1-byte buffer gets the zero byte alone", 0);

        TSizedArgs e = {lib.PlexaNoUIGetLastError, 0, {{0}}};
        guard(&e.buffer);
        expectReturned("PlexaNoUIGetLastError", callSized, &e);
        check(e.size == 0 && untouchedFrom(&e.buffer, 0), "no last error: the sizing call answers 0", 0);
        e.size = 1;
        run(callSized, &e);
        check(e.buffer.bytes[0] == 0 && untouchedFrom(&e.buffer, 1), "no last error: one zero byte", 0);
    }

    /* PayDocGetTextStepTwo needs no initialisation and writes nothing while
     * there is no document text. */
    {
        TBuffer b;
        guard(&b);
        expectReturned("PayDocGetTextStepTwo with a null buffer", callStepTwo, 0);
        expectReturned("PayDocGetTextStepTwo", callStepTwo, b.bytes);
        check(untouchedFrom(&b, 0), "PayDocGetTextStepTwo without a text writes nothing", 0);
    }

    /* Every guarded call before InitPlexaNoUI; the result buffers stay
     * untouched. */
    {
        const char* const uninitialised = "PlexaNoUI: Someone must initialize me!";
        TBuffer text;
        Boolean flags[4] = {7, 7, 7, 7};
        Integer size = -5;
        guard(&text);
        struct {
            const char* name;
            TCall call;
            void* arguments;
        } guarded[] = {
            {"InsertPayer", callInsertPayer, 0},
            {"InsertTaxOrder", callInsertTaxOrder, text.bytes},
            {"InsertTaxOrder2", callInsertTaxOrder2, text.bytes},
            {"PayTaxOrders", callPayTaxOrders, text.bytes},
            {"EnumPayDocs", callEnumPayDocs, flags},
            {"EnumPayDocsAdd", callEnumPayDocsAdd, flags},
            {"PayDocGetTextStepOne", callStepOne, &size},
            {"AnulInvoice", callAnulInvoice, 0},
        };
        for (size_t i = 0; i < sizeof guarded / sizeof guarded[0]; ++i)
            expectRaised(guarded[i].name, guarded[i].call, guarded[i].arguments, uninitialised, 0);
        check(untouchedFrom(&text, 0), "a refused call writes no result text", 0);
        check(flags[0] == 7 && flags[1] == 7 && flags[2] == 7 && flags[3] == 7, "a refused call sets no flag", 0);
        check(size == -5, "a refused PayDocGetTextStepOne sets no size", 0);

        double prices[3] = {0, 0, 0};
        expectRaised("GetTaxPrices", callGetTaxPrices, prices, "GetTaxPrices: the library is not initialised.", 0);
        expectRaised("InitPlexaNoUIUser", callInitUser, 0, "User with id 1 cannot logon to Vistrel Plexa!", 0);
    }

    /* Without fbclient.dll the initialisation fails in the connection's own
     * words, and the library stays usable for the next attempt. */
    {
        expectRaised("InitPlexaNoUI without fbclient.dll", callInit, ":C:\\plexa\\desk.fdb",
                     "Exception: Failed to establish new connection to the db.", 1);
        char last[2048];
        lastError(last, sizeof last);
        check(strstr(last, "fbclient.dll") != 0, "the failed initialisation names the missing client", last);
        expectRaised("InitPlexaNoUI again", callInit, ":C:\\plexa\\desk.fdb",
                     "Exception: Failed to establish new connection to the db.", 1);
        expectRaised("InsertPayer after the failed initialisation", callInsertPayer, 0,
                     "PlexaNoUI: Someone must initialize me!", 0);
        expectReturned("DeinitPlexaNoUI", callDeinit, 0);
    }

    /* The host goes on: a success after the failures clears nothing it
     * should not, and the DLL unloads. */
    {
        TSizedArgs a = {lib.PlexaNoUIVersion, 0, {{0}}};
        expectReturned("PlexaNoUIVersion after the failures", callSized, &a);
        check(a.size == 2, "the version's size after the failures", 0);
        check(FreeLibrary(dll) != 0, "the DLL unloads", 0);
    }

    printf("%d checks, %d failed\n", checks, failures);
    return failures ? 1 : 0;
}
