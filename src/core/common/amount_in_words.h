// The amount in words printed under every document's totals, on the Indian scale (crore, lakh,
// thousand, hundred) in rupees and paise.
#pragma once
#include <QString>

namespace orva {

// "One Lakh Twenty Five Thousand Four Hundred Fifty Rupees and Seventy Five Paise Only" for 125450.75.
// The amount is taken as stored: the paise are the fraction's hundredths rounded ties to even, and
// 100 paise carry into the rupees. A negative amount reads "Minus " and the words of its size; a
// crore count of 2,000 or more is itself read on the full scale ("Two Thousand Crore").
QString _amount_in_words(double amount);

}  // namespace orva
