#pragma once

#include <QString>

namespace kelvo::naming {

// SQL that reads an episode's numbers in an order: aired, DVD, or one of the show's
// alternative orders, each with per-season or continuous numbers. The three parts of the
// order are SQL terms themselves (bound parameters such as ":dvd", or columns of the query);
// `episode` and `show` are the aliases of the episodes row and of its tvshows row.
//
// An alternative order gives the episodes it lists its own numbers and digit widths; the
// show's other episodes keep their aired numbers, padded to the order's widths. An order
// whose numbers are not cached, or that belongs to another show, leaves every episode in
// aired or DVD order as `dvd` says.
struct OrderTerms
{
    QString joins; // LEFT JOINs to put after the episodes table (aliases `prefix` + o, n)
    QString season;
    QString episode;
    QString seasonWidth;  // read from the show
    QString episodeWidth; // read from the show
    QString inOrder;      // 1 when the alternative order lists the episode
    QString absent;       // 1 when an alternative order applies but does not list the episode
    QString group;        // the name of the episode's group in the alternative order, or ''
    QString orderBy;      // list order: the order's episodes by their place, then the others
};

OrderTerms orderTerms(const QString& dvd, const QString& continuous, const QString& alternative,
                      const QString& episode = QStringLiteral("e"), const QString& show = QStringLiteral("t"),
                      const QString& prefix = QStringLiteral("ord"));

} // namespace kelvo::naming
