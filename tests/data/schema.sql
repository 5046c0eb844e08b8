CREATE TABLE autodetect_links (
  detectedshowtitle Text NOT NULL,
  linked_showtitle Text NOT NULL,
  linked_provider Text NOT NULL,
  linked_providerid Integer,
  CONSTRAINT unique_detectedshowtitle UNIQUE (detectedshowtitle) ON CONFLICT IGNORE
);
CREATE TABLE episode_order_choice (
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  choice Text NOT NULL,
  PRIMARY KEY (provider, providerid)
);
CREATE TABLE episode_order_lists (
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  fetched Text NOT NULL,
  PRIMARY KEY (provider, providerid)
);
CREATE TABLE episode_order_numbers (
  orderkey Text NOT NULL,
  providerepisodeid LargeInt NOT NULL,
  season Integer NOT NULL,
  episode Integer NOT NULL,
  episode_cont Integer NOT NULL DEFAULT 0,
  position Integer NOT NULL,
  groupname Text NOT NULL DEFAULT '',
  PRIMARY KEY (orderkey, providerepisodeid)
);
CREATE TABLE episode_orders (
  orderkey Text NOT NULL PRIMARY KEY,
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  catalogueid Text NOT NULL,
  position Integer NOT NULL DEFAULT 0,
  name Text NOT NULL,
  kind Text NOT NULL,
  episode_count Integer NOT NULL DEFAULT -1,
  maxlen_season Integer NOT NULL DEFAULT 1,
  maxlen_episode Integer NOT NULL DEFAULT 1,
  maxlen_episode_cont Integer NOT NULL DEFAULT 1,
  fetched Text
);
CREATE TABLE episodes (
  episodeid Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_episodeid UNIQUE,
  providerepisodeid LargeInt NOT NULL,
  providerid Integer NOT NULL,
  language Text NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  firstaired Text,
  airseason Integer NOT NULL DEFAULT 0,
  airepisode_float Double NOT NULL DEFAULT 0,
  airepisode Integer NOT NULL DEFAULT 0,
  airepisode_cont Integer NOT NULL DEFAULT 0,
  dvdseason Integer NOT NULL DEFAULT 0,
  dvdepisode_float Double NOT NULL DEFAULT 0,
  dvdepisode Integer NOT NULL DEFAULT 0,
  dvdepisode_cont Integer NOT NULL DEFAULT 0,
  overview Text,
  title Text,
  CONSTRAINT unique_episode_language UNIQUE (provider, providerid, providerepisodeid, language)
);
CREATE TABLE history (
  provider Text NOT NULL DEFAULT 'not defined',
  providerid Integer NOT NULL,
  nameyear Text NOT NULL,
  CONSTRAINT unique_id UNIQUE (provider, providerid) ON CONFLICT IGNORE
);
CREATE TABLE languages (english Text, native Text, abbreviation Text PRIMARY KEY CONSTRAINT unique_abbreviation UNIQUE, provider_tvmaze Boolean NOT NULL DEFAULT 0, provider_tvdb Boolean NOT NULL DEFAULT 0, provider_moviedb Boolean NOT NULL DEFAULT 0);
CREATE TABLE preferences (EnableFFprobe Boolean NOT NULL DEFAULT 0, AutoDetectShow Boolean NOT NULL DEFAULT 1, AutodetectAddToHistory Boolean NOT NULL DEFAULT 1, AutodetectAddToHardLinks Boolean NOT NULL DEFAULT 1, AutoDetectCurrentShowOnly Boolean NOT NULL DEFAULT 0, AllwaysOverwrite BOOLEAN NOT NULL DEFAULT 0, NeverOverwriteNFOandIMG BOOLEAN NOT NULL DEFAULT 0, AutoSortAddedFiles Boolean NOT NULL DEFAULT 0, ClearListsOnNewShow Boolean NOT NULL DEFAULT 1, EnableHints Boolean NOT NULL DEFAULT 1, ShowNotifications Boolean NOT NULL DEFAULT 1, EnhancedSearch Boolean NOT NULL DEFAULT 1, DateExpirationDays Integer NOT NULL DEFAULT 7, ShowNameStripColon Boolean NOT NULL DEFAULT 0, SaveWindowsSizePosition Boolean NOT NULL DEFAULT 1, WindowLeft Integer, WindowTop Integer, WindowWidth Integer, WindowHeight Integer, DefaultLanguage Text, AutoDownloadEpisodes Boolean NOT NULL DEFAULT 1, DefaultDVDSort Boolean NOT NULL DEFAULT 0, DefaultContinousNumbering Boolean NOT NULL DEFAULT 0, AllowAudioFiles Boolean NOT NULL DEFAULT 0, DisplayEpisodeInListAs Integer NOT NULL DEFAULT 0, OpenSettingsWith Integer NOT NULL DEFAULT 0, EnableInlineFilenameEditing Boolean NOT NULL DEFAULT 0, FileNameFormatString Text NOT NULL, MetaDataTitleFormatString Text NOT NULL, MetaDataTitleIsFilename Boolean NOT NULL DEFAULT 1, AddMetaData Boolean NOT NULL DEFAULT 0, ShowRenameWarning Boolean NOT NULL DEFAULT 1, ShowRenameSummary Boolean NOT NULL DEFAULT 1, CreateLogFile Boolean NOT NULL DEFAULT 0, AutoLog Boolean NOT NULL DEFAULT 0, AutoLogPath Text, AutoLogPath_ShortPathEfficient Boolean NOT NULL DEFAULT 0, TVShowYearFirstSeasonFirstEpisode Boolean NOT NULL DEFAULT 1, RenameSimilarNamedFiles Boolean NOT NULL DEFAULT 1, SeasonNrAtLeast2Chars Boolean NOT NULL DEFAULT 1, NoZerosForSeason0 Boolean NOT NULL DEFAULT 0, IgnoreSeason0ForEpisodes Boolean NOT NULL DEFAULT 1, ReplaceH264 Boolean NOT NULL DEFAULT 0, ClearListsAfterRename Boolean NOT NULL DEFAULT 0, SetCapsTitles Integer NOT NULL DEFAULT 0, SetCapsExtensions Integer NOT NULL DEFAULT 0, CreationDate_EspisodeFirstAired Boolean NOT NULL DEFAULT 1, MoveToFolder Boolean NOT NULL DEFAULT 0, MoveToFolder_PathFormat Text NOT NULL, MoveToFolder_Base Text NOT NULL, CheckForUpdates Boolean NOT NULL DEFAULT 0, MoveToFolder_ShortPathEfficient Boolean NOT NULL DEFAULT 1, CompactDBOnClose Boolean NOT NULL DEFAULT 0, DataProviders Integer NOT NULL DEFAULT 31, AfterFileMove Integer NOT NULL DEFAULT 0, SaveExtra_ShowBannerAndNFO Boolean NOT NULL DEFAULT 0, GrabMissingFromTVDB Boolean NOT NULL DEFAULT 1, SaveExtra_EpsiodeNFO Boolean NOT NULL DEFAULT 0);
CREATE TABLE rename_episode_orders (
  episodeid Integer NOT NULL PRIMARY KEY,
  orderkey Text NOT NULL
);
CREATE TABLE rename_episodes (
  episodeid Integer NOT NULL DEFAULT 0,
  episode Integer NOT NULL DEFAULT -1,
  season Integer NOT NULL DEFAULT -1,
  firstaired Date,
  title Text NOT NULL,
  titleManual Boolean NOT NULL DEFAULT 0,
  gridtext Text,
  row Integer NOT NULL DEFAULT 0,
  fileid Integer NOT NULL DEFAULT 0,
  cleanfilename Text,
  dvdorder Boolean NOT NULL DEFAULT 0,
  continiousnumbering Boolean NOT NULL DEFAULT 0,
  linked_episode_count Integer NOT NULL DEFAULT 0
);
CREATE TABLE rename_files (
  cleanfilename Text NOT NULL,
  fullfilename Text NOT NULL CONSTRAINT unique_fullfilename UNIQUE,
  sorttext Text,
  audiocodec Text,
  audiochannels Text,
  audiolayout Text,
  videocodec Text,
  videoresolution Text,
  videoformat Text,
  error Text,
  detectedtitle Text,
  row Integer DEFAULT 0,
  fileid Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_mediaid UNIQUE
);
CREATE TABLE rename_linked (
  episodeid Integer NOT NULL,
  linked_episodeid Integer NOT NULL,
  CONSTRAINT uniquecombo UNIQUE (episodeid, linked_episodeid)
);
CREATE TABLE replacechars (
  original Text NOT NULL,
  replacement Text,
  id Integer PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_id UNIQUE
);
CREATE TABLE searchresults (
  ID Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_ID UNIQUE,
  providerid Integer NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  title Text NOT NULL,
  premiereyear Text,
  summary Text,
  CONSTRAINT unique_Provider_and_Title UNIQUE (provider, providerid) ON CONFLICT REPLACE
);
CREATE TABLE sqlite_sequence(name,seq);
CREATE TABLE tvshows (
  providerid Integer NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  language Text NOT NULL,
  name Text,
  nameyear Text,
  firstaired Text,
  firstairedyear Text,
  backdropurl Text,
  posterurl Text,
  bannerurl Text,
  providerlink Text,
  network Text,
  overview Text,
  status Text,
  maxlen_dvdseason Integer DEFAULT 1,
  maxlen_dvdepisode Integer DEFAULT 1,
  maxlen_dvdepisode_cont Integer DEFAULT 1,
  maxlen_airseason Integer DEFAULT 1,
  maxlen_airepisode Integer DEFAULT 1,
  maxlen_airepisode_cont Integer DEFAULT 1,
  lastupdated_provider DateTime DEFAULT 0,
  lastupdated_episodes DateTime DEFAULT 0,
  lastupdated_local DateTime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  NameYearDefault Boolean NOT NULL DEFAULT 0,
  tvdbid LargeInt NOT NULL DEFAULT -1,
  PRIMARY KEY (provider, providerid, language),
  CONSTRAINT unique_tvid_lang UNIQUE (provider, providerid, language)
);
CREATE INDEX byname ON history (nameyear, provider, providerid);
CREATE INDEX englishname ON languages (english, native);
CREATE INDEX episode_order_numbers_place ON episode_order_numbers (orderkey, season, episode);
CREATE INDEX episode_orders_show ON episode_orders (provider, providerid);
CREATE INDEX episodes_aired_number ON episodes (provider, providerid, language, airseason, airepisode);
CREATE INDEX index_aired ON episodes (provider, providerid, airseason, airepisode_float);
CREATE INDEX index_both ON rename_linked (episodeid, linked_episodeid);
CREATE INDEX index_dvd ON episodes (provider, providerid, dvdseason, dvdepisode_float);
CREATE INDEX index_episodeid1 ON rename_linked (episodeid);
CREATE INDEX index_id ON episodes (provider, providerid);
CREATE INDEX index_language ON episodes (language, provider);
CREATE INDEX index_name ON tvshows (name);
CREATE INDEX index_provider ON episodes (provider);
CREATE INDEX index_provider_moviedb ON languages (provider_moviedb);
CREATE INDEX index_provider_thetvdb ON languages (provider_tvdb);
CREATE INDEX index_provider_tvmaze ON languages (provider_tvmaze);
CREATE INDEX index_title ON searchresults (title);
CREATE INDEX rename_episodes_episodeid ON rename_episodes (episodeid);
CREATE INDEX rename_episodes_row ON rename_episodes (row);
CREATE INDEX rename_files_row ON rename_files (row);
CREATE INDEX rename_linked_linked ON rename_linked (linked_episodeid);
