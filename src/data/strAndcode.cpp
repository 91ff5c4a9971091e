/*
 * Trims, splits and cleans byte strings, verifies the check digits of identity numbers and makes
 * temporary file names. Both number checks trim the text and confirm the count of digits before
 * any weighing, because digitAt and weightedRemainder do not test bounds. The only state kept
 * between calls is the random generator behind the file names, which is guarded by a mutex.
 */
#include "data/strAndcode.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

#include "data/DateUtils.h"
#include "platform/Cp1251.h"
#include "platform/Folders.h"

namespace plexa::strAndcode {
namespace {

// True for an empty text too, so the caller has to check the length itself.
bool allDigits(std::string_view text) {
    for (char c : text)
        if (!kDigits.contains(c)) return false;
    return true;
}

int digitAt(std::string_view digits, std::size_t index) { return digits[index] - '0'; }

// Sum of digits[first + i] * weights[i], modulo 11.
template <std::size_t N>
int weightedRemainder(std::string_view digits, std::size_t first, const int (&weights)[N]) {
    int sum = 0;
    // The length of the weight table decides how many digits are read; the text must hold at least
    // first + N of them.
    for (std::size_t i = 0; i < N; ++i) sum += digitAt(digits, first + i) * weights[i];
    return sum % 11;
}

// A check digit with a second set of weights when the first leaves 10, and 0
// when the second leaves 10 as well.
template <std::size_t N>
int checkDigit(std::string_view digits, std::size_t first, const int (&weights)[N],
               const int (&fallbackWeights)[N]) {
    int value = weightedRemainder(digits, first, weights);
    // For the digits 20000001 the first company weights give 2 + 8 = 10, so the fallback weights
    // apply: 6 + 10 = 16, remainder 5, and the check digit is 5.
    if (value == 10) value = weightedRemainder(digits, first, fallbackWeights);
    return value == 10 ? 0 : value;
}

char randomCapital() {
    static std::mutex mutex;
    static std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // Both bounds are included, so 0 to 23 gives "A" to "X".
    std::uniform_int_distribution<int> letter(0, 'X' - 'A');
    // Each draw changes the generator's state, so concurrent callers must take turns.
    std::lock_guard lock(mutex);
    return static_cast<char>('A' + letter(generator));
}

}  // namespace

std::string trimBySet(std::string_view text, const TCharSet& set) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && set.contains(text[first])) ++first;
    while (last > first && set.contains(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

// The cast to unsigned char matters: where char is signed, Cyrillic bytes would be negative and
// would be trimmed as blanks.
std::string trimmed(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

TSplitResult splitAtSeparators(std::string_view text, const std::vector<std::string>& separators) {
    // The order of the list decides, not the position in the text: "a-b/c" with "/" listed before
    // "-" splits into "a-b" and "c".
    for (const std::string& separator : separators) {
        // An empty separator would match at position 0 and end the search with nothing before it.
        if (separator.empty()) continue;
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) continue;
        return {true, std::string(text.substr(0, at)), std::string(text.substr(at + separator.size()))};
    }
    return {false, std::string(text), std::string()};
}

std::string clearText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!kClearingSet.contains(c)) out += static_cast<char>(cp1251::toUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string doubleQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out;
}

bool isValidPersonalNumber(std::string_view text) {
    const std::string number = trimBySet(text, kBlankSet);
    if (number.size() != 10 || !allDigits(number)) return false;
    static constexpr int kWeights[] = {2, 4, 8, 5, 10, 9, 7, 3, 6};
    int check = weightedRemainder(number, 0, kWeights);
    // A remainder of 10 does not fit in one digit and counts as 0. For 1234567890 the weighted sum
    // is 285, remainder 10, so the last digit 0 matches.
    if (check == 10) check = 0;
    return check == digitAt(number, 9);
}

bool isValidCompanyNumber(std::string_view text) {
    const std::string trimmed = trimBySet(text, kBlankSet);
    if (trimmed.empty()) return false;
    // Only the digits count: separators and a country prefix are ignored.
    std::string digits;
    for (char c : trimmed)
        if (kDigits.contains(c)) digits += c;
    if (digits.size() != 9 && digits.size() != 13) return false;

    static constexpr int kFirst[] = {1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr int kFirstFallback[] = {3, 4, 5, 6, 7, 8, 9, 10};
    if (checkDigit(digits, 0, kFirst, kFirstFallback) != digitAt(digits, 8)) return false;
    if (digits.size() == 9) return true;

    static constexpr int kSecond[] = {2, 7, 3, 5};
    static constexpr int kSecondFallback[] = {4, 9, 5, 7};
    // The second check starts at the ninth digit, itself the first check digit, and covers four
    // digits. After 123456786, the digits 001 give 12 + 0 + 0 + 5 = 17, remainder 6, so
    // 1234567860016 passes.
    return checkDigit(digits, 8, kSecond, kSecondFallback) == digitAt(digits, 12);
}

std::string temporaryFileName(const std::string& folder, std::string_view extension) {
    if (!folder.empty() && !platform::folderExists(folder)) platform::tryForceFolders(folder);
    const dates::TDateTime now = dates::systemNow();
    const double timeOfDay = now - std::floor(now);
    // Noon is 0.5 of a day and gives 50000. One unit lasts 0.864 seconds, so names made within it
    // differ only by their letters.
    std::string name = std::to_string(static_cast<long>(timeOfDay * 100000.0));
    // One generator for the process, seeded from the clock once: names made
    // within the same clock tick still differ in their letters.
    for (int i = 0; i < 3; ++i) name += randomCapital();
    return folder + name + std::string(extension);
}

}  // namespace plexa::strAndcode
