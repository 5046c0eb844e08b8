#pragma once

#include "autodetect/AutoDetect.h"
#include "catalogue/ShowBrowser.h"
#include "media/FFprobe.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"
#include "providers/HttpTransport.h"
#include "rename/RenameRun.h"
#include "renamelist/FileIntake.h"
#include "renamelist/RenameList.h"

namespace kelvo::app {
class Session;
}

namespace kelvo::ui {

// The rename list as the window shows it: both columns and the counts, copied. `version`
// tells apart the lists the worker sent (0: none of them), so that a patch finds its list.
struct ListSnapshot
{
    QList<renamelist::EpisodeEntry> episodes;
    QList<renamelist::FileEntry> files;
    renamelist::ListCounts counts;
    quint64 version = 0;
};

// The rows a command changed, for the list of version `base` (its other rows and the counts
// stay); applied, that list is of version `version`.
struct ListPatch
{
    quint64 base = 0;
    quint64 version = 0;
    renamelist::SpanEntries rows;
};

// The core objects of a session. Made, used and destroyed on the worker thread only.
struct Core
{
    Core(app::Session& session, const providers::CatalogueConfig& config, app::Feedback& feedback);

    // The list as it is now, whole.
    ListSnapshot listSnapshot();
    // The rows of `span` as they are now, over the list sent last. None when the list is to be
    // sent whole (nothing sent yet, a whole span, rows not in their places).
    db::Result<std::optional<ListPatch>> listPatch(const renamelist::RowSpan& span);

    app::Session& session;
    app::Feedback& feedback;
    providers::CurlTransport http;
    providers::Catalogues catalogues;
    catalogue::ShowCache cache;
    catalogue::ShowBrowser browser;
    renamelist::RenameList list;
    autodetect::AutoDetect autoDetect;
    media::FFprobe ffprobe;
    renamelist::FileIntake intake;
    rename::RenameRun renameRun;

private:
    quint64 m_sentVersion = 0; // of the list or patch made last
};

} // namespace kelvo::ui
