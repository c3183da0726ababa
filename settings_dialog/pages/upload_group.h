#pragma once
// The "Upload" group of the general page: the default target, the list of upload targets with
// add, edit and delete, and the link format. The list and the default target are written at
// once when the list changes (the stored list is sealed by the settings store); the two choice
// boxes follow the dialog's save. GUI thread only.

#include "save/upload/upload_target.h"

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace velqa {

class SettingsCardGroup;
class PageContext;

SettingsCardGroup* build_upload_group(PageContext* context, QWidget* parent);
void add_upload_group(PageContext* context, QWidget* parent, QVBoxLayout* layout);
// An empty id adds a new target.
void edit_upload_target(PageContext* context, const QString& id);
void delete_upload_target(PageContext* context, const QString& id);
void store_upload_targets(PageContext* context, const QList<upload::Target>& targets, const QString& default_id);
void schedule_upload_group_rebuild(PageContext* context);
void rebuild_upload_group(PageContext* context);
// Rebuilds when the stored list differs from the one the group shows.
void refresh_upload_group(PageContext* context);
// The bucket and the endpoint's host, with a break chance after every dot of the host.
QString upload_target_description(const upload::Target& target);

} // namespace velqa
