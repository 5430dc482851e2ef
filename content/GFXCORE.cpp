// Catalogue hooks with empty bodies; binding answers false, so CreateObject stops early.
#define FAULT_MODULE "GFXCORE"
#include "GFXCORE.h"

void BuildTypeCatalogue() {}
void BuildSoundCatalogue() {}
bool BindObjectToType(const std::string&, int32_t) { return false; }
void LoadObjectSound(int32_t) {}
