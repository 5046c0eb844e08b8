/*
 * Sets the mock server's environment first, because the configuration is read from it, then builds
 * the transport and the catalogues on top.
 */
#include "CatalogueFixture.h"

namespace kelvo::test {

CatalogueFixture::CatalogueFixture()
{
    mock.applyEnvironment();
    remake(providers::CatalogueConfig::withEnvironment());
}

void CatalogueFixture::remake(const providers::CatalogueConfig& config)
{
    // The old catalogues were given the old transport, so they go before it does.
    catalogues.reset();
    http = std::make_unique<providers::CurlTransport>(config.extraCaFile);
    catalogues = std::make_unique<providers::Catalogues>(db(), prefs(), *http, config, session.folder.path(),
                                                         session.feedback);
}

} // namespace kelvo::test
