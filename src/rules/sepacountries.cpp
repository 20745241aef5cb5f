#include "rules/sepacountries.h"

#include <algorithm>
#include <iterator>

namespace valorix {

namespace {

struct SepaCountry {
    const char* code;
    bool eea;
};

// The geographical scope of the SEPA schemes as the European Payments
// Council lists it (EPC409-09, "List of countries and territories"), state of
// 2026: the EU and the other EEA states, then the members outside the EEA.
// Albania and Montenegro joined in November 2024, Moldova and North
// Macedonia in March 2025 (operational since October 2025), Serbia in May 2025
// (operational since May 2026). Territories that use their state's IBAN
// (French overseas departments, Saint-Pierre-et-Miquelon, Åland, Azores,
// Madeira, Canaries) need no row; Jersey, Guernsey and the Isle of Man use
// GB IBANs but have codes of their own. Sorted by code.
constexpr SepaCountry kSepaCountries[] = {
    {"AD", false}, {"AL", false}, {"AT", true},  {"BE", true},  {"BG", true},  {"CH", false}, {"CY", true},
    {"CZ", true},  {"DE", true},  {"DK", true},  {"EE", true},  {"ES", true},  {"FI", true},  {"FR", true},
    {"GB", false}, {"GG", false}, {"GI", false}, {"GR", true},  {"HR", true},  {"HU", true},  {"IE", true},
    {"IM", false}, {"IS", true},  {"IT", true},  {"JE", false}, {"LI", true},  {"LT", true},  {"LU", true},
    {"LV", true},  {"MC", false}, {"MD", false}, {"ME", false}, {"MK", false}, {"MT", true},  {"NL", true},
    {"NO", true},  {"PL", true},  {"PT", true},  {"RO", true},  {"RS", false}, {"SE", true},  {"SI", true},
    {"SK", true},  {"SM", false}, {"VA", false},
};

const SepaCountry* Find(std::string_view country) {
    if (country.size() != 2) return nullptr;
    const auto it = std::lower_bound(std::begin(kSepaCountries), std::end(kSepaCountries), country,
                                     [](const SepaCountry& c, std::string_view k) { return c.code < k; });
    return it != std::end(kSepaCountries) && country == it->code ? it : nullptr;
}

}  // namespace

bool IsSepaCountry(std::string_view country) { return Find(country) != nullptr; }

bool IsSepaCountryOutsideEea(std::string_view country) {
    const SepaCountry* c = Find(country);
    return c && !c->eea;
}

}  // namespace valorix
