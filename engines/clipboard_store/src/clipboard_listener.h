// Starting and stopping the listener thread, once per process: it watches the clipboard,
// captures each change and reports stored items to the registered callback.
#pragma once

#include "store_handle.h"

#include <string>

#include <cstdint>

extern "C" {
typedef void (*VqClipboardItemCallback)(const char* item_json, void* user_data);
typedef struct VqClipboardRefusal VqClipboardRefusal;
typedef void (*VqClipboardRefusalCallback)(const VqClipboardRefusal* refusal, void* user_data);

// The text of an item handed to a text callback: a view of the record's content, marked while the
// call runs so that anything else given for one is refused.
struct VqClipboardItemText {
    std::uint64_t mark = 0;
    const char* data = nullptr;
    std::uint64_t size = 0;
};
typedef void (*VqClipboardItemTextCallback)(const char* item_json, const VqClipboardItemText* text, void* user_data);
}

namespace velqa::clipboard_store {

// Whether text is one the listener is handing over now.
bool is_item_text(const VqClipboardItemText* text);

// The receiver of each stored item: its whole JSON, or its JSON without the text and the text
// apart; either may be null (items stored, none reported).
struct ItemReceiver {
    VqClipboardItemCallback json = nullptr;
    VqClipboardItemTextCallback with_text = nullptr;
    void* user_data = nullptr;
};

// Throws the refusal when a listener runs already.
void start_listener(VqClipboard& store, const ItemReceiver& receiver);
// The receiver of the copies the listener refuses, until the next stop.
void set_refusal_callback(VqClipboardRefusalCallback callback, void* user_data);
void stop_listener();

} // namespace velqa::clipboard_store
