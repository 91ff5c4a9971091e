#include "reference/uObUnits.h"

#include "data/VisRegistry.h"
#include "reference/uSystemString.h"

namespace plexa::reference {
namespace {

// Registers the variable when the library is loaded, before any export runs.
// ReadObUnits lives in this file, so whatever initialises the library links
// this registrar in with it.
const struct TObUnitWorkRegistrar {
    TObUnitWorkRegistrar() { RegisterObUnitWork(); }
} kRegistrar;

}  // namespace

void RegisterObUnitWork() {
    data::TVistrelRegistry& registry = data::Registry();
    if (!registry.findVariable(kObUnitWorkId))
        registry.registerVariable(kObUnitWorkId, kObUnitWorkName, data::TVariant(false), data::vkBoolean);
}

void ReadObUnits() {
    RegisterObUnitWork();
    data::Registry().setBoolean(kObUnitWorkId, SystemString::ReadBool(kObUnitWorkId, false));
}

bool ObUnitWork() { return data::Registry().booleanValue(kObUnitWorkName); }

}  // namespace plexa::reference
