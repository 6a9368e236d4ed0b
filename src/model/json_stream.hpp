#pragma once
// The records written straight to JSON text, keys in sorted order, without a value tree: the same
// bytes as platform::json::write(toJson(record)) in compact form, several times faster. The library
// file is rewritten whole on every change, so this is on the store's hot path.

#include "model/garment.hpp"
#include "model/library.hpp"
#include "platform/json/stream.hpp"

namespace brindlery::model {

void writeJson(platform::json::Output& out, const PurchaseHint& hint);
void writeJson(platform::json::Output& out, const WardrobeProfile& profile);
void writeJson(platform::json::Output& out, const Garment& garment);
void writeJson(platform::json::Output& out, const Forecast& forecast);
void writeJson(platform::json::Output& out, const Look& look);
void writeJson(platform::json::Output& out, const SavedFit& fit);
void writeJson(platform::json::Output& out, const DiscardedGarment& discarded);
void writeJson(platform::json::Output& out, const LibraryData& library);

}  // namespace brindlery::model
