/*
 * Lets environment variables replace the built-in or given catalogue settings, then brings the
 * addresses to one form without trailing slashes.
 */
#include "CatalogueConfig.h"

namespace kelvo::providers {

namespace {

void override(QString& value, const char* variable)
{
    // A variable set to nothing counts as unset, so it cannot blank a value.
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty())
        value = set;
}

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

CatalogueConfig CatalogueConfig::withEnvironment(CatalogueConfig base)
{
    override(base.tvdbApiUrl, "KELVO_TVDB_API_URL");
    override(base.tvdbSiteUrl, "KELVO_TVDB_SITE_URL");
    override(base.tmdbApiUrl, "KELVO_TMDB_API_URL");
    override(base.tmdbImageUrl, "KELVO_TMDB_IMAGE_URL");
    override(base.tmdbSiteUrl, "KELVO_TMDB_SITE_URL");
    override(base.tvmazeApiUrl, "KELVO_TVMAZE_API_URL");
    override(base.tvdbApiKey, "KELVO_TVDB_API_KEY");
    override(base.tmdbApiKey, "KELVO_TMDB_API_KEY");
    override(base.extraCaFile, "KELVO_CA_CERTS");
    // Runs after the overrides, so defaults and environment values alike lose their trailing
    // slashes; keys and the certificate path stay as given.
    for (QString* url : {&base.tvdbApiUrl, &base.tvdbSiteUrl, &base.tmdbApiUrl, &base.tmdbImageUrl,
                         &base.tmdbSiteUrl, &base.tvmazeApiUrl})
        *url = withoutTrailingSlash(*url);
    return base;
}

CatalogueConfig CatalogueConfig::withEnvironment()
{
    return withEnvironment(CatalogueConfig());
}

} // namespace kelvo::providers
