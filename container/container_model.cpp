/*
 * Sets up the table of contents' three structures, project list, project and item: each
 * constructor names its structure and calls Declare, and each DeclareFields resets every member to
 * its default before registering it under an element name.
 */
#include "container/container_model.h"

namespace BDL {

ProjectItem::ProjectItem() : wl::ISDStructure(u"ProjectItem", wl::FieldTableOf<ProjectItem>()) {
    Declare();
}

void ProjectItem::DeclareFields() {
    name.clear();
    type = kFile;
    pos = 0;
    size = 0;
    compSize = 0;
    // The element order differs from the member order: Pos is written last.
    AddField(u"Name", name);
    AddField(u"Type", type);
    AddField(u"Size", size);
    AddField(u"CompSize", compSize);
    AddField(u"Pos", pos);
}

Project::Project() : wl::ISDStructure(u"Project", wl::FieldTableOf<Project>()) {
    Declare();
}

void Project::DeclareFields() {
    name.clear();
    items.Clear();
    type = 0;
    AddField(u"Name", name);
    AddField(u"Items", items);
    AddField(u"Type", type);
}

ProjectList::ProjectList() : wl::ISDStructure(u"ProjectList", wl::FieldTableOf<ProjectList>()) {
    Declare();
}

void ProjectList::DeclareFields() {
    // A new list is version 1, the highest that Open accepts.
    ver = 1;
    projects.Clear();
    AddField(u"Ver", ver);
    AddField(u"Projects", projects);
}

}  // namespace BDL
