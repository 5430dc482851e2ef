// Contact reactions by type: creatures, transports, vegetation, players.
#pragma once
#include <cstdint>

void ReactToContact(int32_t mover, int32_t other);
void ReactTransport(int32_t mover, int32_t other);
void ReactLightBlue(int32_t mover, int32_t other);
void ReactCrawler(int32_t mover, int32_t other);
void ReactPlayer(int32_t mover, int32_t other);
