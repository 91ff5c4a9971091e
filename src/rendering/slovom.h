#pragma once
// The amount of a document in Bulgarian words ("словом"), in leva and
// stotinki, as cash orders and invoices print it. Pure functions of the
// amount; every text is Windows-1251.
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace plexa::rendering {

// Raised for an amount or a number that has no text in words: not a finite
// number, a whole part of 2 147 483 648 or more, a negative number or a
// group outside 0..999.
PLEXA_DECLARE_EXCEPTION(EAmountInWordsError, Exception);

// "две хиляди и петстотин лева и петдесет стотинки": the amount rounded to
// two decimals; a negative amount starts with "минус ". The whole leva must
// stay below 2 147 483 648.
std::string AmountInWords(double amount);

// A non-negative number in words, masculine ("хиляда двадесет и един").
std::string NumberInWords(std::int32_t n);

// A number of 0 to 999 in words, masculine or feminine ("сто и една").
std::string GroupInWords(int n, bool masculine);

}  // namespace plexa::rendering
