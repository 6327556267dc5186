/*
 * Runs the picture cases under GoogleTest once its one argument, the output folder, exists;
 * WritePicture then snapshots a component and writes it as a PNG into that folder.
 */
#include "pictures/Pictures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace Work::Testing
{
namespace
{
juce::File folder;
} // namespace

bool WritePicture (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an earlier picture is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace Work::Testing

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // InitGoogleTest has already taken its own flags out of argv, so only the folder may remain.
    if (argc != 2)
    {
        std::cerr << "usage: tornavel-pictures FOLDER: writes PNG pictures of the strips and the MIDI windows "
                     "into FOLDER\n";
        return 2;
    }

    Work::Testing::folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (!Work::Testing::folder.createDirectory())
    {
        std::cerr << "tornavel-pictures: cannot make the folder " << argv[1] << "\n";
        return 1;
    }

    return RUN_ALL_TESTS();
}
