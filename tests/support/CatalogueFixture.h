#pragma once

#include "MockCatalogue.h"
#include "TestSupport.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"

namespace kelvo::test {

// A new data folder opened, with the catalogues pointed at a fresh mock catalogue.
struct CatalogueFixture
{
    CatalogueFixture();
    // New catalogues with another configuration (keys left out, for example).
    void remake(const providers::CatalogueConfig& config);

    const db::Database& db() const { return session.db(); }
    db::Prefs& prefs() { return session.session->prefs(); }

    MockCatalogue mock;
    SessionFixture session;
    std::unique_ptr<providers::CurlTransport> http;
    std::unique_ptr<providers::Catalogues> catalogues;
};

} // namespace kelvo::test
