#pragma once

#include <QString>

// The template module: the catalogue in the workspace, calling a template by its key code, and the
// template guide.
namespace mdWord {

void ShowTemplates();
void FillTemplateGrid();
void LoadTemplate(long id);
void TemplateGuide();

} // namespace mdWord
