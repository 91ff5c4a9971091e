/* The login library: tells the cash-desk library which users may work
 * with an application. Four functions with C linkage, looked up by name:
 *
 *   1. SetClientNamesAPI(client, workstation)      names of the caller; may be empty
 *   2. FillUsersListForApp(app, loginArg, &count)  loads the users of an application
 *   3. GetAppUsersListAPI(entries, capacity)       copies them out (only when count > 0)
 *   4. ClearStateAPI()                             forgets everything loaded
 *
 * and one optional function, asked right after FillUsersListForApp:
 *
 *   GetLoginRefusalAPI(buffer, size)               why the login argument was refused
 *
 * Texts are zero-terminated single-byte Windows-1251 texts.
 */
#ifndef VISLGAPI_H
#define VISLGAPI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VISLG_STDCALL __stdcall
#define VISLG_EXPORT __declspec(dllexport)
#elif defined(__i386__)
#define VISLG_STDCALL __attribute__((stdcall))
#define VISLG_EXPORT __attribute__((visibility("default")))
#else
#define VISLG_STDCALL
#define VISLG_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { VISLG_SHORT_TEXT_MAX = 50 };

/* A short text: a length byte followed by up to 50 character bytes. */
typedef struct TVisShortText {
    uint8_t length;
    char chars[VISLG_SHORT_TEXT_MAX];
} TVisShortText;

/* One allowed user, 108 bytes: the user identifier, the user's login name
 * and the user's full name, then two bytes of padding. */
typedef struct TUserInfo {
    int32_t userId;
    TVisShortText userName;
    TVisShortText fullName;
} TUserInfo;

/* Stores the caller's names; they do not change what the library reports. */
VISLG_EXPORT void VISLG_STDCALL SetClientNamesAPI(const char* AClientName, const char* AWorkstationName);

/* Loads the users allowed to work with the application AAppCode from the
 * user file named by ALoginArg and sets *ACount to their number (0 when the
 * file is missing or unreadable). Returns 1 when the file was read, else 0. */
VISLG_EXPORT int32_t VISLG_STDCALL FillUsersListForApp(const char* AAppCode, const char* ALoginArg,
                                                       int32_t* ACount);

/* Copies the users loaded by the last FillUsersListForApp into the caller's
 * array of ACapacity entries, in file order. Returns the number of entries
 * written, never more than ACapacity. */
VISLG_EXPORT int32_t VISLG_STDCALL GetAppUsersListAPI(TUserInfo* AUsers, int32_t ACapacity);

/* Forgets the loaded users, the refusal and the client names. */
VISLG_EXPORT void VISLG_STDCALL ClearStateAPI(void);

/* Why the last FillUsersListForApp refused its login argument (a user file
 * that is not a plain file, or too large, or with a line too long), as a
 * zero-terminated text; empty when it did not. Copies at most ASize bytes,
 * the zero included, and returns the length of the whole text. Optional:
 * a login library without it never refuses. */
VISLG_EXPORT int32_t VISLG_STDCALL GetLoginRefusalAPI(char* ABuffer, int32_t ASize);

#ifdef __cplusplus
}
#endif

#endif /* VISLGAPI_H */
