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

// The rename list as the window shows it: both columns and the counts, copied.
struct ListSnapshot
{
    QList<renamelist::EpisodeEntry> episodes;
    QList<renamelist::FileEntry> files;
    renamelist::ListCounts counts;
};

// The core objects of a session. Made, used and destroyed on the worker thread only.
struct Core
{
    Core(app::Session& session, const providers::CatalogueConfig& config, app::Feedback& feedback);

    ListSnapshot listSnapshot() const;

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
};

} // namespace kelvo::ui
