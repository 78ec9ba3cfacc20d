/*
 * Keeps one process-wide variant, which stays kStandard until SetProcVariant changes it.
 */
#include "common/proc_variant.h"

namespace {
ProcVariant g_variant = ProcVariant::kStandard;
}

ProcVariant GetProcVariant() { return g_variant; }
void SetProcVariant(ProcVariant variant) { g_variant = variant; }
