// The sprite and sound catalogues built at start-up, and name lookups into them.
#pragma once
#include <cstdint>
#include <string>

void BuildTypeCatalogue();
void BuildSoundCatalogue();
// Makes the object's sprite and name from the first type of that name (types 0 to
// LastTypeIndex); sets IsActive 1 and CurrentType. Returns the type's index, or -1 when no
// type matches (nothing is changed then).
int32_t BindObjectToType(const std::string& name, int32_t object);
void LoadObjectSound(int32_t object);
