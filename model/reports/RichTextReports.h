#pragma once
// Registers the rich-text report window (document template 2) and its texts in the shell.

void RegisterRichTextReports();
