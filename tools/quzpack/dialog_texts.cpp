/*
 * Holds the dialog texts and dialog names as static arrays. Their counts are computed from the
 * array sizes with sizeof, so entries can be added or removed without editing a count. All entries
 * for one dialog sit together, and kDialogNames lists the dialogs in the same order as their
 * groups in kDialogTexts.
 */
#include "dialog_texts.hpp"

// A text such as "OK" or "Cancel" appears under several dialogs. Because the dialog and text
// together form the key, each occurrence is its own entry. The "&" access-key markers are kept
// exactly as the templates hold them.
const DialogText kDialogTexts[] = {
    {"STARTDLG", "Velmora self-extracting archive"},
    {"STARTDLG", "&Destination folder"},
    {"STARTDLG", "Bro&wse..."},
    {"STARTDLG", "Installation progress"},
    {"STARTDLG", "Install"},
    {"STARTDLG", "Cancel"},
    {"LICENSEDLG", "License"},
    {"LICENSEDLG", "Accept"},
    {"LICENSEDLG", "Decline"},
    {"GETPASSWORD1", "Enter password"},
    {"GETPASSWORD1", "&Enter password for the encrypted file:"},
    {"GETPASSWORD1", "OK"},
    {"GETPASSWORD1", "Cancel"},
    {"ASKNEXTVOL", "Next volume is required"},
    {"ASKNEXTVOL", "You need to have the following volume to continue extraction:"},
    {"ASKNEXTVOL", "&Browse..."},
    {"ASKNEXTVOL",
     "Insert a disk with this volume and press \"OK\" to try again or press \"Cancel\" to break "
     "extraction"},
    {"ASKNEXTVOL", "OK"},
    {"ASKNEXTVOL", "Cancel"},
    {"REPLACEFILEDLG", "Confirm file replace"},
    {"REPLACEFILEDLG", "The following file already exists"},
    {"REPLACEFILEDLG", "Would you like to replace the existing file"},
    {"REPLACEFILEDLG", "with this one ?"},
    {"REPLACEFILEDLG", "&Yes"},
    {"REPLACEFILEDLG", "Yes to &All"},
    {"REPLACEFILEDLG", "&Rename"},
    {"REPLACEFILEDLG", "&No"},
    {"REPLACEFILEDLG", "No to A&ll"},
    {"REPLACEFILEDLG", "&Cancel"},
    {"RENAMEDLG", "Rename"},
    {"RENAMEDLG", "Rename file"},
    {"RENAMEDLG", "to"},
    {"RENAMEDLG", "OK"},
    {"RENAMEDLG", "Cancel"},
};
const size_t kDialogTextCount = sizeof kDialogTexts / sizeof kDialogTexts[0];

// Each name here must match the dialog field of its group above character for character, or that
// group's texts are never looked up under it.
const char* const kDialogNames[] = {"STARTDLG",   "LICENSEDLG",     "GETPASSWORD1",
                                    "ASKNEXTVOL", "REPLACEFILEDLG", "RENAMEDLG"};
const size_t kDialogNameCount = sizeof kDialogNames / sizeof kDialogNames[0];
