#pragma once
// TDataSet: rows with named, typed fields, held in memory with a current
// position. Query results are read into one; TSimpleMemData is one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/FieldType.h"
#include "data/Variant.h"
#include "platform/Exceptions.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(ESimpleQueryNoField, Exception);

struct TFieldDef {
    std::string name;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;   // length of texts
    int scale = 0;  // decimals of fixed-point numbers
};

// The fields of a result with a lookup of their names (letter case
// ignored). Made once and never changed, so that every result of a
// prepared statement shares the list its statement made.
class TFieldList {
public:
    explicit TFieldList(std::vector<TFieldDef> defs);
    const std::vector<TFieldDef>& defs() const { return defs_; }
    // Position of a field by name, or -1; of two fields of one name, the first.
    int indexOf(std::string_view name) const;

private:
    std::vector<TFieldDef> defs_;
    // Open addressing by the name's hash: a field's position + 1, 0 for free.
    std::vector<int> slots_;
};

class TDataSet;

// A field of the current row.
class TField {
public:
    TField(const TDataSet& owner, std::size_t index) : owner_(&owner), index_(index) {}
    const std::string& fieldName() const;
    TFieldType dataType() const;
    const TVariant& value() const;
    bool isNull() const { return value().isClear(); }
    std::string asString() const { return value().asString(); }
    int32_t asInteger() const { return value().asInteger(); }
    int64_t asLargeInt() const { return value().asInt64(); }
    double asFloat() const { return value().asDouble(); }
    dates::TDateTime asDateTime() const { return value().asDateTime(); }
    bool asBoolean() const { return value().asBoolean(); }

private:
    const TDataSet* owner_;
    std::size_t index_;
};

class TDataSet {
public:
    TDataSet() = default;
    // Copyable, and movable so that a reader can take over the rows of a
    // result instead of copying them.
    TDataSet(const TDataSet&) = default;
    TDataSet(TDataSet&&) noexcept = default;
    TDataSet& operator=(const TDataSet&) = default;
    TDataSet& operator=(TDataSet&&) noexcept = default;
    virtual ~TDataSet() = default;

    // Structure.
    const std::vector<TFieldDef>& fieldDefs() const;
    std::size_t fieldCount() const { return fieldDefs().size(); }
    void setFieldDefs(std::vector<TFieldDef> defs);
    // Takes a list made once for many results; the rows are cleared.
    void setFields(std::shared_ptr<const TFieldList> fields);
    // The list, for another data set of the same fields; null when none.
    const std::shared_ptr<const TFieldList>& fields() const { return fields_; }
    void addFieldDef(TFieldDef def);
    // Position of a field by name (letter case ignored), or -1.
    int fieldIndex(std::string_view name) const { return fields_ ? fields_->indexOf(name) : -1; }

    // Rows.
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    std::size_t recordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.empty(); }
    bool eof() const { return position_ >= rows_.size(); }
    std::size_t recNo() const { return position_; }
    void first() { position_ = 0; }
    void next() {
        if (position_ < rows_.size()) ++position_;
    }
    void clearRows();
    // Appends a row of nulls and makes it current.
    void appendRow();
    void appendRow(std::vector<TVariant> values);
    void setValue(std::size_t field, TVariant value);

    // Fields of the current row.
    TField field(std::size_t index) const;
    TField fieldByName(const std::string& name) const;
    const TVariant& valueAt(std::size_t row, std::size_t field) const { return rows_[row][field]; }
    const TVariant& currentValue(std::size_t field) const;

    void close();

private:
    std::shared_ptr<const TFieldList> fields_;
    std::vector<std::vector<TVariant>> rows_;
    std::size_t position_ = 0;
    bool active_ = false;
};

}  // namespace plexa::data
