/* A whole payment at the cash desk through the C interface (plexanoui_c.h):
 * initialise, log in, register a payer, create a tax order, try to pay an
 * order that does not exist (refused: the message is read and the session
 * goes on), pay the real one, fetch the text of its cash receipt order,
 * annul the payment, finish.
 *
 *   payment CONNECTION USERS-FILE [TAX-ID]
 *
 * CONNECTION is host[/port]:path, or :path for a database file opened by the
 * embedded engine; USERS-FILE lists the users who may log in (user 1 logs in
 * here); the database login is the installation's default (PLEXA_DB_USER and
 * PLEXA_DB_PASSWORD, or the settings file). TAX-ID (default 7) names a tax
 * without VAT, so that a cash payment makes a cash receipt order.
 *
 * Build:  cc -std=c99 payment.c $(pkg-config --cflags --libs plexanoui-c)
 */
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plexanoui_c.h"

/* The library speaks Windows-1251; the terminal here UTF-8. */
static void print_text(const char* label, const char* cp1251) {
    char out[4096];
    char* in = (char*)cp1251;
    char* to = out;
    size_t in_left = strlen(cp1251), out_left = sizeof out - 1;
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == (iconv_t)-1) {
        printf("%s%s\n", label, cp1251);
        return;
    }
    iconv(cd, &in, &in_left, &to, &out_left);
    iconv_close(cd);
    *to = '\0';
    printf("%s%s\n", label, out);
}

/* The first lines of a document text. */
static void print_head(char* text, int lines) {
    char* line = text;
    while (lines-- > 0 && *line) {
        size_t length = strcspn(line, "\r\n");
        char* next = line + length;
        int more = *next != '\0';
        *next = '\0';
        print_text("  ", line);
        line = next + more;
        if (more && *line == '\n') ++line;
    }
}

/* The message of the call that just failed, through the sizing call. */
static char* last_error(void) {
    PlexaInteger size = 0;
    char* text;
    PlexaC_PlexaNoUIGetLastError(&size, NULL);
    text = malloc(size > 0 ? (size_t)size : 1);
    if (!text) return NULL;
    text[0] = '\0';
    if (size > 0) PlexaC_PlexaNoUIGetLastError(&size, text);
    return text;
}

static int failed(const char* what) {
    char* message = last_error();
    fprintf(stderr, "%s failed: %s\n", what, message ? message : "(no memory for the message)");
    free(message);
    return 1;
}

int main(int argc, char** argv) {
    char version[8], text[256], order_list[16];
    PlexaInteger size = 0, payer = 0, order = 0, invoice = 0;
    PlexaDate paid_on = 0;
    PlexaBoolean has_pkw = 0, has_pko = 0, has_bo = 0, has_invoice = 0;
    char* document;
    char* refusal;
    int tax = argc > 3 ? atoi(argv[3]) : 7;

    if (argc < 3) {
        fprintf(stderr, "usage: %s CONNECTION USERS-FILE [TAX-ID]\n", argv[0]);
        return 2;
    }
    PlexaC_PlexaNoUIVersion(&size, NULL);
    if (size > (PlexaInteger)sizeof version) return failed("PlexaNoUIVersion");
    PlexaC_PlexaNoUIVersion(&size, version);
    printf("interface version %s (header %s)\n", version, PLEXANOUI_VERSION);

    /* Empty user and password: the installation's default login. */
    if (PlexaC_InitPlexaNoUI(0, "", "", argv[1], argv[2]) != PLEXA_C_OK) return failed("InitPlexaNoUI");
    if (PlexaC_InitPlexaNoUIUser(1, "Maria Petrova", NULL) != PLEXA_C_OK) return failed("InitPlexaNoUIUser");
    if (PlexaC_InsertPayer("Ivan Petrov Ivanov", "7501010010", NULL, "Sofia", NULL, NULL, NULL, NULL, NULL, NULL,
                           NULL, &payer) != PLEXA_C_OK)
        return failed("InsertPayer");
    printf("payer %d\n", (int)payer);

    /* Price 0: the catalogue's price; the text comes back in text. */
    if (PlexaC_InsertTaxOrder(0, 0, tax, 0.0, NULL, "42", 0.0, 0, payer, 0.0, 0.0, (PlexaInteger)sizeof text, text,
                              &order) != PLEXA_C_OK)
        return failed("InsertTaxOrder");
    printf("order %d: ", (int)order);
    print_text("", text);

    /* A refusal in the middle: no such order. The session goes on. */
    if (PlexaC_PayTaxOrders("999999", 'C', 0.0, (PlexaInteger)sizeof text, text, &paid_on, &invoice) == PLEXA_C_OK) {
        fprintf(stderr, "an order that does not exist was paid\n");
        return 1;
    }
    refusal = last_error();
    printf("refused as expected: %s\n", refusal ? refusal : "");
    free(refusal);

    snprintf(order_list, sizeof order_list, "%d", (int)order);
    if (PlexaC_PayTaxOrders(order_list, 'C', 0.0, (PlexaInteger)sizeof text, text, &paid_on, &invoice) != PLEXA_C_OK)
        return failed("PayTaxOrders");
    printf("document %d: ", (int)invoice);
    print_text("", text);

    if (PlexaC_EnumPayDocs(invoice, &has_pkw, &has_pko, &has_bo, &has_invoice) != PLEXA_C_OK)
        return failed("EnumPayDocs");
    if (!has_pko) {
        fprintf(stderr, "the payment has no cash receipt order\n");
        return 1;
    }
    /* Document type 2: the cash receipt order. The size counts the zero. */
    if (PlexaC_PayDocGetTextStepOne(invoice, 2, &size) != PLEXA_C_OK) return failed("PayDocGetTextStepOne");
    document = malloc((size_t)size);
    if (!document) return 1;
    if (PlexaC_PayDocGetTextStepTwo(document) != PLEXA_C_OK) {
        free(document);
        return failed("PayDocGetTextStepTwo");
    }
    printf("cash receipt order of %d bytes; its head:\n", (int)size - 1);
    print_head(document, 3);
    free(document);

    if (PlexaC_AnulInvoice(invoice, "entered by mistake") != PLEXA_C_OK) return failed("AnulInvoice");
    printf("document %d annulled\n", (int)invoice);
    if (PlexaC_DeinitPlexaNoUI() != PLEXA_C_OK) return failed("DeinitPlexaNoUI");
    printf("done\n");
    return 0;
}
