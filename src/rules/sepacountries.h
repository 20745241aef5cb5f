// The countries of the SEPA schemes, by the two letters an IBAN begins with.
//
// A euro payment between two IBANs of these countries goes through the SEPA
// schemes; any other payment from a German account is a foreign payment. The
// schemes reach beyond the EEA, and for a payment that involves a bank of one
// of those other countries the rulebooks (and the transfer-of-funds rules
// behind them) require the payer's or debtor's postal address, with at least
// the town and the country.
#pragma once
#include <string_view>

namespace valorix {

/// Whether a country code (two capital letters, as an IBAN begins) belongs to the SEPA schemes.
bool IsSepaCountry(std::string_view country);
/// Whether it belongs to the SEPA schemes but not to the EEA.
bool IsSepaCountryOutsideEea(std::string_view country);

}  // namespace valorix
