/*
 * Wires the session's working objects together and numbers what is sent of the rename list.
 * listSnapshot copies the whole list and listPatch only a span of rows; both raise the same
 * counter, so a patch can name the version it builds on.
 */
#include "Core.h"

#include "app/Session.h"

namespace kelvo::ui {

// Members are built in the order the header declares them, not the order written here: ffprobe,
// absent from this list, is made before intake receives it.
Core::Core(app::Session& s, const providers::CatalogueConfig& config, app::Feedback& fb)
    : session(s), feedback(fb), http(config.extraCaFile, [&fb] { return fb.cancelled(); }),
      catalogues(s.database(), s.prefs(), http, config, s.dataFolder(), fb,
                 providers::curlTransports(config.extraCaFile, [&fb] { return fb.cancelled(); })),
      cache(s.database(), s.prefs(), catalogues), browser(s.database(), s.prefs(), catalogues, cache),
      list(s.database(), s.prefs(), fb), autoDetect(s.database(), s.prefs(), catalogues, cache, list, fb),
      intake(s.database(), s.prefs(), list, ffprobe, &autoDetect, fb),
      renameRun(s.database(), s.prefs(), list, fb, s.dataFolder())
{
    list.context().language = s.prefs().DefaultLanguage;
    // The window keeps the log it is sent; a second copy here would double it (tens of
    // megabytes for an import of 50,000 files).
    list.setKeepLog(false);
}

ListSnapshot Core::listSnapshot()
{
    return {list.episodes(), list.files(), list.counts(), ++m_sentVersion};
}

db::Result<std::optional<ListPatch>> Core::listPatch(const renamelist::RowSpan& span)
{
    if (m_sentVersion == 0)
        return std::optional<ListPatch>();
    const db::Result<std::optional<renamelist::SpanEntries>> rows = list.entries(span);
    if (!rows.ok())
        return rows.status();
    if (!*rows)
        return std::optional<ListPatch>();
    // After a snapshot numbered 4 the patch gets base 4 and version 5. The returns above leave the
    // counter alone, so the next snapshot continues from 4.
    const quint64 base = m_sentVersion;
    return std::optional<ListPatch>(ListPatch{base, ++m_sentVersion, **rows});
}

} // namespace kelvo::ui
