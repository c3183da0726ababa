// Starting and stopping the listener thread, once per process: it watches the clipboard,
// captures each change and reports stored items to the registered callback.
#pragma once

#include "store_handle.h"

#include <string>

extern "C" {
typedef void (*VqClipboardItemCallback)(const char* item_json, void* user_data);
typedef struct VqClipboardRefusal VqClipboardRefusal;
typedef void (*VqClipboardRefusalCallback)(const VqClipboardRefusal* refusal, void* user_data);
}

namespace velqa::clipboard_store {

// Throws the refusal when a listener runs already.
void start_listener(VqClipboard& store, VqClipboardItemCallback callback, void* user_data);
// The receiver of the copies the listener refuses, until the next stop.
void set_refusal_callback(VqClipboardRefusalCallback callback, void* user_data);
void stop_listener();

} // namespace velqa::clipboard_store
