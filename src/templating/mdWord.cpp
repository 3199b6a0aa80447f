#include "templating/mdWord.h"

namespace mdWord {

void ShowTemplates() {}
void FillTemplateGrid() {}
void LoadTemplate(long) {}
void TemplateGuide() {}

} // namespace mdWord
