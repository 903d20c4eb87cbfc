#pragma once
// A bound on what a page's own entity declarations can expand to. OpenSP
// builds an attribute value whole before it reports it, and does not stop
// for EventGenerator::halt while it does, so a page whose entities nest
// ("billion laughs") is refused before it is parsed at all.
#include <cstdint>
#include <string_view>

// Characters that the references in the page to entities the page itself
// declares would expand to, counting every reference wherever it stands (an
// over-estimate). UINT64_MAX for entities that refer to themselves, for
// short-reference maps (which expand entities at every use of a character)
// and for sums past that.
uint64_t EstimateEntityExpansion(std::string_view content);
