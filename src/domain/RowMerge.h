#pragma once

#include <QString>
#include <QVariant>

// Saving over a row changed elsewhere without losing either side: each field compared as it was
// loaded (base), as it is here (mine) and as it is stored now (theirs). A field only one side changed
// takes that side's value; a field both changed to different values is the user's to choose.
namespace RowMerge {

struct Field {
    QVariant base;
    QVariant mine;
    QVariant theirs;
    // False when the row as loaded is not known (a job reopened after a crash): then any difference
    // between the two sides is one both made.
    bool baseKnown = true;
};

// Values compared as stored: null apart from every value, date-times to the second, money exactly.
bool same(const QVariant& a, const QVariant& b);

bool changedElsewhere(const Field& f);
bool bothChanged(const Field& f);
// The value kept when the user is not asked: the changed side's (mine when both changed alike).
QVariant merged(const Field& f);

} // namespace RowMerge
