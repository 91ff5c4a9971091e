/*
 * Lends the process's kept set of templates to one form at a time and gives a form that overlaps
 * it a set of its own.
 */
#include "rendering/FormTemplates.h"

#include "platform/ModuleState.h"

namespace plexa::rendering {

namespace {

struct TKeptFormTemplates {
    TFormTemplates templates;
    bool inUse = false;
};

}  // namespace

TFormTemplatesLease::TFormTemplatesLease() {
    TKeptFormTemplates& kept = ModuleSlot<TKeptFormTemplates>();
    if (kept.inUse) {
        own_ = std::make_unique<TFormTemplates>();
        templates_ = own_.get();
        return;
    }
    kept.inUse = true;
    keptInUse_ = &kept.inUse;
    templates_ = &kept.templates;
}

TFormTemplatesLease::~TFormTemplatesLease() {
    // Null for a form with its own set, so its end does not release the kept set another form
    // still holds.
    if (keptInUse_) *keptInUse_ = false;
}

}  // namespace plexa::rendering
