// Postal addresses of the parties (<PstlAdr>) in the editions that ask for
// structured addresses.
//
// Since November 2026 the SEPA schemes refuse a purely unstructured address:
// town and country go into their own fields, and at most two address lines
// may carry what has no field of its own. A hybrid address that repeats the
// town, post code or country in an address line is taken, but the line then
// says twice what the fields say (and runs out of room sooner); the rule
// names each repetition. A repetition is the field's value as whole words of
// the line, in any case, or for the country its code in capitals or its
// German (or English) name for the countries of the German-speaking banks;
// "DE" inside "DEUTSCHE BANK STR" is a word of its own only where it stands
// alone.
//
// Payments that involve a bank of a SEPA country outside the EEA need the
// payer's (credit transfer) or debtor's (direct debit) address, with town
// and country; without it the bank may reject the payment.
#pragma once
#include <string>

#include "rules/findings.h"

namespace valorix {

/// The structured fields of one address that an address line may repeat (CP1252, trimmed).
struct AddressFields {
    std::string town, postCode, country;
    bool present = false;  ///< a <PstlAdr> was given at all
    void Clear() { *this = AddressFields(); }
    /// Town and country, the least the rulebooks ask for.
    bool Complete() const { return !town.empty() && !country.empty(); }
};

/// The warning for an address line that repeats a field of its address, or none.
RuleText AddressLineRepeats(const AddressFields& fields, const std::string& line);

/// The warning for a counterparty IBAN of a SEPA country outside the EEA when
/// `required` (the payer's or debtor's address) lacks town or country; none
/// otherwise. `debit`: a direct debit.
RuleText RequiredAddressFinding(const std::string& iban, const AddressFields& required, bool debit);

/// Whether the element's local name is one of the fields the rules read.
bool IsAddressField(const std::string& localName);
/// Stores the text of an address field (TwnNm, PstCd, Ctry) into `fields`.
void NoteAddressField(AddressFields& fields, const std::string& localName, const std::string& value);

}  // namespace valorix
