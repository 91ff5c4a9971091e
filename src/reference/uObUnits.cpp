#include "reference/uObUnits.h"

#include "data/VisRegistry.h"
#include "platform/ModuleState.h"
#include "reference/uSystemString.h"

namespace plexa::reference {
namespace {

// Registers the variable when the library is loaded, before any export runs,
// and again whenever the module state starts afresh. ReadObUnits lives in
// this file, so whatever initialises the library links this registrar in.
const struct TObUnitWorkRegistrar {
    TObUnitWorkRegistrar() { ModuleState::Instance().AddLoadStep(&RegisterObUnitWork); }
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
