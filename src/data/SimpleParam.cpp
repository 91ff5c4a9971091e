/*
 * Holds statement parameters with their value and field type, and writes the SQL conditions built
 * on them. Setters store a value and mark the parameter as bound; sub-conditions are parameters of
 * their own, kept in a list under the parent, whose name serves as their column. whereText() joins
 * what conditionText() writes for each parameter, and find() leads from a name in such a text back
 * to the parameter with the value. Cleared lists keep their parameter objects and give them out
 * again, so renew() has to reset their whole state.
 */
#include "data/SimpleParam.h"

#include "data/strAndcode.h"
#include "platform/Cp1251.h"

#include <cmath>

namespace plexa::data {
namespace {

TFieldType typeOfValue(const TVariant& v) {
    switch (v.type()) {
        case TVarType::varSmallint: return TFieldType::ftSmallint;
        case TVarType::varInteger: return TFieldType::ftInteger;
        case TVarType::varInt64: return TFieldType::ftLargeint;
        case TVarType::varDouble: return TFieldType::ftFloat;
        case TVarType::varCurrency: return TFieldType::ftBCD;
        case TVarType::varDate: return TFieldType::ftDateTime;
        case TVarType::varString: return TFieldType::ftString;
        case TVarType::varBoolean: return TFieldType::ftBoolean;
        default: return TFieldType::ftUnknown;
    }
}

}  // namespace

TSimpleParam::TSimpleParam(std::string name) : name_(std::move(name)) {}
TSimpleParam::~TSimpleParam() = default;

void TSimpleParam::setValue(const TVariant& value) {
    value_ = value;
    // A null keeps the type known so far, so the parameter can still be bound with it. Blob and
    // fixed-length types are kept too, since the value alone would only tell that it is a string.
    if (!value.isClear() && !isBlob() && dataType_ != TFieldType::ftFixedChar) dataType_ = typeOfValue(value);
    bound_ = true;
}

// Neither the type nor the bound mark changes; setNull() is the call that binds a null.
void TSimpleParam::clear() {
    value_ = TVariant::null();
}

// Unlike in setValue(), a blob type does not survive here: every type but the fixed-length one
// becomes string.
void TSimpleParam::setAsString(const std::string& value) {
    if (dataType_ != TFieldType::ftFixedChar) dataType_ = TFieldType::ftString;
    // Without the trim flag the text is stored as given.
    value_ = TVariant(trimFlag ? strAndcode::trimBySet(value, strAndcode::kBlankSet) : value);
    bound_ = true;
}

void TSimpleParam::setAsInteger(int32_t value) { setValue(TVariant(value)); }
void TSimpleParam::setAsLargeInt(int64_t value) { setValue(TVariant(value)); }
void TSimpleParam::setAsFloat(double value) { setValue(TVariant(value)); }
void TSimpleParam::setAsCurrency(double value) { setValue(TVariant(TCurrency::fromDouble(value))); }
void TSimpleParam::setAsBoolean(bool value) { setValue(TVariant(value)); }

// Sets the type itself, because setValue() would derive date and time from a date value. The whole
// part is the day and the fraction the time, so 45000.75 is stored as 45000.
void TSimpleParam::setAsDate(dates::TDateTime value) {
    dataType_ = TFieldType::ftDate;
    value_ = TVariant::fromDate(std::trunc(value));
    bound_ = true;
}

void TSimpleParam::setAsDateTime(dates::TDateTime value) {
    dataType_ = TFieldType::ftTimeStamp;
    // Stripping cuts the time from the value only; the type stays a timestamp.
    value_ = TVariant::fromDate(stripTime ? std::trunc(value) : value);
    bound_ = true;
}

void TSimpleParam::setAsTimeStamp(dates::TDateTime value) { setAsDateTime(value); }

void TSimpleParam::setAsBlob(const std::string& bytes) {
    dataType_ = TFieldType::ftBlob;
    value_ = TVariant(bytes);
    bound_ = true;
}

void TSimpleParam::setNull(TFieldType type) {
    // An unknown type means that the caller names none, and the earlier one stays.
    if (type != TFieldType::ftUnknown) dataType_ = type;
    value_ = TVariant::null();
    bound_ = true;
}

dates::TDateTime TSimpleParam::asDateTime() const { return value_.asDateTime(); }
dates::TDateTime TSimpleParam::asDate() const { return std::trunc(value_.asDateTime()); }

// A field added to the class must be reset here too, or a reused parameter would carry it over
// from its former use.
void TSimpleParam::renew(const std::string& name) {
    name_ = name;
    dataType_ = TFieldType::ftUnknown;
    value_ = TVariant();
    paramType_ = TParamType::ptUnknown;
    bound_ = false;
    combination_ = scAnd;
    operator_ = soEqual;
    sub_.reset();
    second_.reset();
    trimFlag = false;
    stripTime = false;
    listMember = false;
}

// Takes the type as it is instead of deriving it from the value. Name, operator and sub-conditions
// stay, and the parameter counts as bound even if the other one was not.
void TSimpleParam::assignValue(const TSimpleParam& other) {
    dataType_ = other.dataType_;
    value_ = other.value_;
    bound_ = true;
}

TSimpleParams& TSimpleParam::subConditions() {
    if (!sub_) sub_ = std::make_unique<TSimpleParams>();
    return *sub_;
}

bool TSimpleParam::hasSubConditions() const { return sub_ && !sub_->empty(); }

TSimpleParam& TSimpleParam::addSubCondition(TSqlCombination combination, TSqlOperator op, bool withSecondValue) {
    TSimpleParams& list = subConditions();
    // The count is read before the new one is added, so the sub-conditions of AGE are named
    // AGE_in_1, AGE_in_2 and so on; a second value of the first is AGE_in_1b.
    TSimpleParam& sub = list.add(name_ + "_in_" + std::to_string(list.count() + 1));
    sub.combination_ = combination;
    sub.operator_ = op;
    sub.listMember = true;
    if (withSecondValue) sub.second_ = std::make_unique<TSimpleParam>(sub.name_ + "b");
    return sub;
}

TSimpleParam& TSimpleParam::addCondition(TSqlOperator op, TSqlCombination combination) {
    return addSubCondition(combination, op, false);
}

TSimpleParam& TSimpleParam::addBetween(const TVariant& first, const TVariant& second, TSqlCombination combination) {
    // Checked before anything is added, so a refused call leaves no half-made condition. The types
    // must match exactly: an integer 10 with a 64-bit 20 is refused.
    if (first.type() != second.type())
        throw ESimpleParamException("TSimpleParam.Between AFirst and ASecond cannot be different types!!!");
    TSimpleParam& sub = addSubCondition(combination, soBetween, true);
    sub.setValue(first);
    sub.second_->setValue(second);
    return sub;
}

std::string ConditionFragment(TSqlOperator op, const std::string& column, const std::string& param,
                              const std::string& second) {
    static constexpr const char* kWords[] = {"containing", "starting", "=", "<", "<=", ">", ">=", "like"};
    // The operator's number is the index into the words, so the operators up to soLike must keep
    // the order of the table. Number 2 with column AGE and parameter P gives "(AGE = :P)".
    if (op <= soLike) return "(" + column + " " + kWords[op] + " :" + param + ")";
    switch (op) {
        case soBetween: return "(" + column + " between :" + param + " and :" + second + ")";
        case soIn: return "(" + column + " in (" + param + "))";
        case soIsNull: return "(" + column + " is null)";
        case soIsNotNull: return "(" + column + " is not null)";
        default: throw ESimpleParamException("Unknow SQL Clause!!!");
    }
}

std::string TSimpleParam::conditionText() const {
    std::string text;
    // An empty string counts as no value, just as null does, and writes no condition for the
    // parameter itself.
    const bool hasValue = !value_.isClear() && !(value_.type() == TVarType::varString && value_.asString().empty());
    if (hasValue) text = ConditionFragment(operator_, name_, name_, {});
    if (sub_) {
        // Sub-conditions are written whether or not they have a value. The joiner belongs to the
        // later one and is left out at the start: AGE without a value, with >= and < below it,
        // gives "(AGE >= :AGE_in_1) and (AGE < :AGE_in_2)".
        for (const auto& sub : *sub_) {
            const std::string part =
                ConditionFragment(sub->operator_, name_, sub->name_, sub->second_ ? sub->second_->name_ : "");
            if (!text.empty()) text += sub->combination_ == scOr ? " or " : " and ";
            text += part;
        }
    }
    return text;
}

// The list holds pointers, so the returned reference stays valid when the list grows.
TSimpleParam& TSimpleParams::add(const std::string& name) {
    if (spare_.empty()) {
        items_.push_back(std::make_unique<TSimpleParam>(name));
    } else {
        items_.push_back(std::move(spare_.back()));
        spare_.pop_back();
        items_.back()->renew(name);
    }
    return *items_.back();
}

// A reference taken earlier must not be used after this: the same object may come back from add()
// under another name.
void TSimpleParams::clear() {
    // The values go now (a text or a blob may be large); the objects stay.
    for (auto& item : items_) {
        item->renew({});
        spare_.push_back(std::move(item));
    }
    items_.clear();
}

TSimpleParam* TSimpleParams::findParam(const std::string& name) const {
    for (const auto& p : items_)
        if (cp1251::equalIgnoringAsciiCase(p->name(), name)) return p.get();
    return nullptr;
}

// Names of this list win over those of sub-conditions.
TSimpleParam* TSimpleParams::find(const std::string& name) const {
    if (TSimpleParam* own = findParam(name)) return own;
    for (const auto& p : items_) {
        const TSimpleParams* subs = p->subConditionsOrNull();
        if (!subs || subs->empty()) continue;
        if (TSimpleParam* sub = subs->findParam(name)) return sub;
        if (p->secondValue() && cp1251::equalIgnoringAsciiCase(p->secondValue()->name(), name)) return p->secondValue();
        // A second value such as AGE_in_1b stands in no list; it is reached only through the
        // sub-condition that owns it.
        for (const auto& s : *subs)
            if (s->secondValue() && cp1251::equalIgnoringAsciiCase(s->secondValue()->name(), name)) return s->secondValue();
    }
    return nullptr;
}

void TSimpleParams::remove(const std::string& name) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (cp1251::equalIgnoringAsciiCase((*it)->name(), name)) {
            // The object is destroyed with its sub-conditions, not kept for reuse. The loop must
            // end here, as the erase makes the iterator invalid.
            items_.erase(it);
            return;
        }
    }
}

// Looks at this list only, so the name of a sub-condition gives a new parameter here.
TSimpleParam& TSimpleParams::paramByName(const std::string& name) {
    if (TSimpleParam* p = findParam(name)) return *p;
    return add(name);
}

std::string TSimpleParams::whereText() const {
    std::string text;
    // A parameter without a value and without sub-conditions writes nothing;
    // it must not leave a dangling joiner behind.
    for (const auto& param : items_) {
        const std::string condition = param->conditionText();
        if (condition.empty()) continue;
        // The joiner is that of the later parameter. If A writes nothing and B has a value, B
        // comes first and its joiner is dropped, giving "(B = :B)".
        if (!text.empty()) text += param->combination() == scOr ? " or " : " and ";
        text += condition;
    }
    return text;
}

}  // namespace plexa::data
