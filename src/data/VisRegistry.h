#pragma once
// TVistrelRegistry: the process-wide store of named, typed settings and of
// small named tables (arrays of records with named, typed fields). It is
// filled once from the database and read by name elsewhere, so readers need
// not know where a value came from.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Variant.h"
#include "platform/Exceptions.h"

namespace plexa::data {

PLEXA_DECLARE_EXCEPTION(EVistrelRegistryException, Exception);

// Kinds of variables and array fields.
enum TVistrelKind : uint8_t { vkText = 1, vkSmallInt = 3, vkBoolean = 4 };

class TVistrelVariable {
public:
    TVistrelVariable(int identifier, std::string name, TVariant value, uint8_t kind);

    int identifier() const { return identifier_; }
    const std::string& name() const { return name_; }
    const TVariant& value() const { return value_; }
    uint8_t kind() const { return kind_; }
    // False at registration; true once a typed setter ran.
    bool assigned() const { return assigned_; }
    void assign(const TVariant& value, uint8_t kind);

private:
    int identifier_;
    std::string name_;
    TVariant value_;
    uint8_t kind_;
    bool assigned_ = false;
};

struct TVistrelField {
    std::string name;
    uint8_t kind = vkText;
};

class TVistrelArray;

// One row of an array: one value per field of the array, in field order.
class TVistrelRecord {
public:
    explicit TVistrelRecord(const TVistrelArray& owner);

    const TVistrelArray& owner() const { return *owner_; }
    const std::vector<TVariant>& values() const { return values_; }
    // Raises EVariantBadIndexError for a name that is not a field.
    const TVariant& fieldValue(const std::string& fieldName) const;
    void setFieldValue(const std::string& fieldName, TVariant value);

private:
    std::size_t position(const std::string& fieldName) const;

    const TVistrelArray* owner_;
    std::vector<TVariant> values_;
};

class TVistrelArray {
public:
    TVistrelArray(std::string name, std::vector<TVistrelField> fields);
    TVistrelArray(const TVistrelArray&) = delete;
    TVistrelArray& operator=(const TVistrelArray&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<TVistrelField>& fields() const { return fields_; }
    // Position of a field by name (letter case ignored), or -1.
    int fieldIndex(const std::string& fieldName) const;

    std::size_t recordCount() const { return records_.size(); }
    void clear() { records_.clear(); }
    // Appends an empty record and returns its index.
    std::size_t addRecord();
    TVistrelRecord& record(std::size_t index);

private:
    std::string name_;
    std::vector<TVistrelField> fields_;
    std::vector<std::unique_ptr<TVistrelRecord>> records_;
};

class TVistrelRegistry {
public:
    TVistrelRegistry() = default;
    TVistrelRegistry(const TVistrelRegistry&) = delete;
    TVistrelRegistry& operator=(const TVistrelRegistry&) = delete;

    // Variables: identifier and name are each unique (names ignore case).
    void registerVariable(int identifier, const std::string& name, const TVariant& initial, uint8_t kind);
    TVistrelVariable* findVariable(int identifier) const;
    TVistrelVariable* findVariable(const std::string& name) const;
    TVistrelVariable& variable(int identifier) const;
    TVistrelVariable& variable(const std::string& name) const;
    void setText(int identifier, const std::string& value);
    void setSmallInt(int identifier, int16_t value);
    void setBoolean(int identifier, bool value);
    bool booleanValue(const std::string& name) const;

    // Arrays: field names and kinds are given as two arrays of equal bounds.
    void registerArray(const std::string& name, const std::vector<TVariant>& fieldNames,
                       const std::vector<TVariant>& fieldKinds);
    TVistrelArray* findArray(const std::string& name) const;
    TVistrelArray& array(const std::string& name) const;
    void clearArray(TVistrelArray& array) { array.clear(); }
    std::size_t addRecord(TVistrelArray& array) { return array.addRecord(); }
    TVistrelRecord& record(TVistrelArray& array, std::size_t index) { return array.record(index); }
    void setRecordField(TVistrelRecord& record, const std::string& fieldName, const TVariant& value) {
        record.setFieldValue(fieldName, value);
    }

private:
    std::vector<std::unique_ptr<TVistrelVariable>> variables_;
    std::vector<std::unique_ptr<TVistrelArray>> arrays_;
};

// The single registry of the process, created on first use.
TVistrelRegistry& Registry();

}  // namespace plexa::data
