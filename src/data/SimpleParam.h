#pragma once
// TSimpleParam: a named value to bind, which can also carry a comparison
// operator and sub-conditions from which where clauses are written.
// TSimpleParams: an ordered list of them with lookup by name.
#include <memory>
#include <string>
#include <vector>

#include "data/FieldType.h"
#include "data/Variant.h"
#include "platform/Exceptions.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(ESimpleParamException, EVariantTypeCastError);

// Comparison operators of a condition.
enum TSqlOperator : uint8_t {
    soContaining = 0,
    soStarting = 1,
    soEqual = 2,
    soLess = 3,
    soLessOrEqual = 4,
    soGreater = 5,
    soGreaterOrEqual = 6,
    soLike = 7,
    soBetween = 8,
    soIn = 9,
    soIsNull = 10,
    soIsNotNull = 11,
};

// Combination with what precedes: 1 is " or ", anything else " and ".
enum TSqlCombination : uint8_t { scAnd = 0, scOr = 1 };

class TSimpleParams;

class TSimpleParam {
public:
    explicit TSimpleParam(std::string name = {});
    ~TSimpleParam();
    TSimpleParam(const TSimpleParam&) = delete;
    TSimpleParam& operator=(const TSimpleParam&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    TFieldType dataType() const { return dataType_; }
    void setDataType(TFieldType type) { dataType_ = type; }
    const TVariant& value() const { return value_; }
    // Sets the value; the data type follows the value's kind unless fixed.
    void setValue(const TVariant& value);
    TParamType paramType() const { return paramType_; }
    void setParamType(TParamType type) { paramType_ = type; }
    bool bound() const { return bound_; }
    void setBound(bool bound) { bound_ = bound; }
    void clear();
    bool isNull() const { return value_.isClear(); }
    bool isBlob() const { return dataType_ == TFieldType::ftBlob || dataType_ == TFieldType::ftMemo; }

    bool trimFlag = false;       // the string setter trims the blank set
    bool stripTime = false;      // date-time setters cut to the day
    bool listMember = false;     // created as a sub-condition

    // Setters and getters.
    void setAsString(const std::string& value);
    void setAsInteger(int32_t value);
    void setAsLargeInt(int64_t value);
    void setAsFloat(double value);
    // Money with four decimals, bound as a scaled integer.
    void setAsCurrency(double value);
    void setAsBoolean(bool value);
    void setAsDate(dates::TDateTime value);
    void setAsDateTime(dates::TDateTime value);
    void setAsTimeStamp(dates::TDateTime value);
    void setAsBlob(const std::string& bytes);
    void setNull(TFieldType type = TFieldType::ftUnknown);
    std::string asString() const { return value_.asString(); }
    int32_t asInteger() const { return value_.asInteger(); }
    double asFloat() const { return value_.asDouble(); }
    dates::TDateTime asDateTime() const;
    dates::TDateTime asDate() const;

    // Conditions.
    TSqlCombination combination() const { return combination_; }
    void setCombination(TSqlCombination c) { combination_ = c; }
    TSqlOperator sqlOperator() const { return operator_; }
    void setSqlOperator(TSqlOperator op) { operator_ = op; }
    TSimpleParams& subConditions();
    bool hasSubConditions() const;
    const TSimpleParams* subConditionsOrNull() const { return sub_.get(); }
    TSimpleParam* secondValue() const { return second_.get(); }

    TSimpleParam& addSubCondition(TSqlCombination combination, TSqlOperator op, bool withSecondValue);
    TSimpleParam& addCondition(TSqlOperator op, TSqlCombination combination = scAnd);
    TSimpleParam& addContaining(TSqlCombination combination = scAnd) { return addCondition(soContaining, combination); }
    TSimpleParam& addStarting(TSqlCombination combination = scAnd) { return addCondition(soStarting, combination); }
    TSimpleParam& addLike(TSqlCombination combination = scAnd) { return addCondition(soLike, combination); }
    TSimpleParam& addEqual(TSqlCombination combination = scAnd) { return addCondition(soEqual, combination); }
    TSimpleParam& addGreaterOrEqual(TSqlCombination combination = scAnd) { return addCondition(soGreaterOrEqual, combination); }
    TSimpleParam& addGreater(TSqlCombination combination = scAnd) { return addCondition(soGreater, combination); }
    TSimpleParam& addLess(TSqlCombination combination = scAnd) { return addCondition(soLess, combination); }
    TSimpleParam& addLessOrEqual(TSqlCombination combination = scAnd) { return addCondition(soLessOrEqual, combination); }
    TSimpleParam& addBetween(const TVariant& first, const TVariant& second, TSqlCombination combination = scAnd);
    TSimpleParam& addIn(TSqlCombination combination = scAnd) { return addCondition(soIn, combination); }
    TSimpleParam& addIsNull(TSqlCombination combination = scAnd) { return addCondition(soIsNull, combination); }
    TSimpleParam& addIsNotNull(TSqlCombination combination = scAnd) { return addCondition(soIsNotNull, combination); }

    // The condition this parameter writes for a where clause.
    std::string conditionText() const;

    // Copies name-independent content: type, value, bound flag.
    void assignValue(const TSimpleParam& other);
    // Back to the state of a parameter just made with that name.
    void renew(const std::string& name);

private:
    std::string name_;
    TFieldType dataType_ = TFieldType::ftUnknown;
    TVariant value_;
    TParamType paramType_ = TParamType::ptUnknown;
    bool bound_ = false;
    TSqlCombination combination_ = scAnd;
    TSqlOperator operator_ = soEqual;
    std::unique_ptr<TSimpleParams> sub_;
    std::unique_ptr<TSimpleParam> second_;
};

// The fragment one operator writes (C column, P parameter, Q second value).
std::string ConditionFragment(TSqlOperator op, const std::string& column, const std::string& param,
                              const std::string& second);

class TSimpleParams {
public:
    TSimpleParams() = default;
    TSimpleParams(const TSimpleParams&) = delete;
    TSimpleParams& operator=(const TSimpleParams&) = delete;

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    TSimpleParam& operator[](std::size_t i) { return *items_[i]; }
    const TSimpleParam& operator[](std::size_t i) const { return *items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    TSimpleParam& add(const std::string& name);
    void clear();
    // This list's own parameter of that name (letter case ignored), or null.
    TSimpleParam* findParam(const std::string& name) const;
    // Own parameters, then sub-conditions and second values.
    TSimpleParam* find(const std::string& name) const;
    bool exists(const std::string& name) const { return findParam(name) != nullptr; }
    void remove(const std::string& name);
    // The parameter of that name, appended when missing.
    TSimpleParam& paramByName(const std::string& name);

    // The conditions of the list joined by " and " / " or ".
    std::string whereText() const;

private:
    std::vector<std::unique_ptr<TSimpleParam>> items_;
    // Parameters a clear took out of the list, renewed by the next adds
    // rather than made again.
    std::vector<std::unique_ptr<TSimpleParam>> spare_;
};

}  // namespace plexa::data
