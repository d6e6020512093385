// "Abrir", the recent files, "Guardar" and "Guardar Como...", and the binary files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/ChipFacts.h"
#include "support/FileFixture.h"
#include "toolkit/Exceptions.h"

using namespace tk;

// Open and SaveAs push the name that the next file dialog answers with, then click the menu item.
// The tests then read the result from the buffer, the status bar's name panel, the current grid's
// Hint and the recent items' captions.
class FileCommands : public FileFixture {
 protected:
  void Open(const std::string& name) {
    ui->FileNames.push_back(name);
    form->MenuItemOpen->UserClick();
  }
  void SaveAs(const std::string& name) {
    ui->FileNames.push_back(name);
    form->MenuItemSaveAs->UserClick();
  }
  // Tells Intel HEX output from binary output by its first byte, the record mark ':'. An empty
  // file counts as binary.
  static bool IsHexText(const std::vector<uint8_t>& bytes) { return !bytes.empty() && bytes[0] == ':'; }
  // The message a load shows when the file holds more than the buffer. It quotes panel 1 of the
  // status bar, which the end of BinaryFileSizesAgainstTheBuffer ties to SizePanel of the chosen
  // chip.
  std::string TooBig(const std::string& name) const {
    return "Lectura incompleta del archivo : " + name + "\nEs más grande que " + form->StatusBar1->PanelText(1);
  }
  // A name counts as recorded only when it appears in both places: the name panel and the Hint of
  // the grid on the selected page. An empty name here means no load or save has recorded one.
  void ExpectRecorded(const std::string& name) const {
    EXPECT_EQ(PanelName(), name);
    EXPECT_EQ(form->CurrentGrid()->Hint, name);
  }
};

// At start every recent caption is empty. Clicking one of those items shows a message and loads
// nothing, so the 0x12 put in the first cell stays.
TEST_F(FileCommands, EmptyRecentItemSaysTheFileDoesNotExist) {
  Fill(*form->StringGrid1, {0x12});
  form->MenuItem32->UserClick();
  form->MenuItem34->UserClick();
  EXPECT_EQ(ui->Messages(), (std::vector<std::string>{"Archivo no existe", "Archivo no existe"}));
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "12");
  EXPECT_EQ(Recent(), (std::vector<std::string>{"", "", ""}));
}

// Each successful open puts its name first and shifts the others down one, dropping the third.
// Reopening through a recent item does the same and removes no earlier copy. After C, B, A,
// clicking the second item (B) gives B, C, B; clicking the first (B) then gives B, B, C.
TEST_F(FileCommands, RecentListOrder) {
  // Each file holds one byte, the code of its name's first letter, so B.bin shows as "42" in the
  // first cell.
  for (const char* n : {"A.bin", "B.bin", "C.bin"}) WriteBytes(Path(n), {static_cast<uint8_t>(n[0])});
  Open(Path("A.bin"));
  Open(Path("B.bin"));
  Open(Path("C.bin"));
  EXPECT_EQ(Recent(), (std::vector<std::string>{Path("C.bin"), Path("B.bin"), Path("A.bin")}));
  form->MenuItem33->UserClick();  // B again, through its recent item
  EXPECT_EQ(Recent(), (std::vector<std::string>{Path("B.bin"), Path("C.bin"), Path("B.bin")}));
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "42");
  ExpectRecorded(Path("B.bin"));
  form->MenuItem32->UserClick();
  EXPECT_EQ(Recent(), (std::vector<std::string>{Path("B.bin"), Path("B.bin"), Path("C.bin")}));
  // A recent file removed since: nothing changes.
  std::filesystem::remove(Path("C.bin"));
  // The third item names the deleted C.bin. The click shows one message and leaves the list, the
  // buffer and the recorded name as they were.
  form->MenuItem34->UserClick();
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Archivo no existe"});
  EXPECT_EQ(Recent(), (std::vector<std::string>{Path("B.bin"), Path("B.bin"), Path("C.bin")}));
  ExpectRecorded(Path("B.bin"));
  // Only the three Open calls brought up a dialog; the recent items open their file directly.
  EXPECT_EQ(ui->FileDialogs.size(), 3u);
}

TEST_F(FileCommands, FormatFollowsTheUpperCasedExtension) {
  struct Case {
    const char* name;
    bool hex;
  } cases[] = {{"x.hex", true},  {"x.Hex", true}, {"x.HEX", true},    {"x.hex.txt", false},
               {"x.bin", false}, {"x", false},    {"d.hex/x", false}, {"d.hex\\x", false}};
  // The folder makes d.hex/x a path that can be written, so its case checks that an extension on a
  // folder in the path does not count. On this platform d.hex\x is a single name containing a
  // backslash, so its last part has no extension either.
  std::filesystem::create_directory(Path("d.hex"));
  // A pattern as long as the buffer of the chip chosen at start. Each binary file can then be
  // compared with it byte for byte.
  const auto bytes = Pattern(static_cast<size_t>(ChipSize(kItemAtStart)));
  for (const Case& c : cases) {
    Fill(*form->StringGrid1, bytes);
    form->SaveFile(Path(c.name));
    ExpectRecorded(Path(c.name));
    const auto written = ReadBytes(Path(c.name));
    EXPECT_EQ(IsHexText(written), c.hex) << c.name;
    if (!c.hex) {
      EXPECT_EQ(written, bytes) << c.name;
    }
    // Clearing the buffer with New before loading shows that the bytes read back come from the
    // file.
    form->MenuItemNewClick(nullptr);
    form->LoadFile(Path(c.name));
    EXPECT_EQ(Buffer(), bytes) << c.name;
    ExpectRecorded(Path(c.name));
  }
  // Across all eight cases nothing was shown, neither a message nor an error.
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FileCommands, OpenDialogAndToolbarOpen) {
  WriteBytes(Path("a.bin"), {1, 2, 3});
  ui->FileNames.push_back(Path("a.bin"));
  form->ToolButton2->UserClick();
  ASSERT_EQ(ui->FileDialogs.size(), 1u);
  const auto& seen = ui->FileDialogs[0];
  EXPECT_FALSE(seen.Save);
  // The same filter and default extension appear on the save dialog in the next test. The ".bin"
  // default is what turns a typed "b" into b.bin.
  EXPECT_EQ(seen.Filter, "All|*|Hex|*.hex;*.HEX|Bin|*.bin;*.BIN");
  EXPECT_EQ(seen.DefaultExt, ".bin");
  EXPECT_TRUE(seen.Options & ofFileMustExist);
  EXPECT_EQ(Buffer()[2], 3);
  EXPECT_EQ(Recent()[0], Path("a.bin"));
  // A cancelled dialog does nothing.
  ui->FileNames.push_back(std::nullopt);
  form->MenuItemOpen->UserClick();
  EXPECT_EQ(Buffer()[2], 3);
  EXPECT_EQ(ui->FileDialogs.size(), 2u);
  // A name with no extension that names no file gets ".bin".
  WriteBytes(Path("b.bin"), {7});
  Open(Path("b"));
  EXPECT_EQ(Recent()[0], Path("b.bin"));
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FileCommands, GuardarAsksOnlyWithoutANameAndGuardarComoAlways) {
  Fill(*form->StringGrid1, {0x01});
  // No name yet: "Guardar" and the toolbar button show the dialog with an empty name.
  ui->FileNames.push_back(std::nullopt);
  // No name is recorded yet, so this click asks for one. The cancelled dialog writes nothing. The
  // toolbar button's dialog then gets "s", which the default extension makes s.bin.
  form->MenuItem6->UserClick();
  ui->FileNames.push_back(Path("s"));
  form->ToolButton3->UserClick();
  ASSERT_EQ(ui->FileDialogs.size(), 2u);
  for (const auto& seen : ui->FileDialogs) {
    EXPECT_TRUE(seen.Save);
    EXPECT_EQ(seen.FileName, "");
    EXPECT_EQ(seen.Filter, "All|*|Hex|*.hex;*.HEX|Bin|*.bin;*.BIN");
    EXPECT_EQ(seen.DefaultExt, ".bin");
    EXPECT_TRUE(seen.Options & ofOverwritePrompt);
  }
  ExpectRecorded(Path("s.bin"));
  // A binary save writes the whole buffer, not just the one filled byte.
  EXPECT_EQ(ReadBytes(Path("s.bin")).size(), static_cast<size_t>(ChipSize(kItemAtStart)));
  EXPECT_EQ(Recent(), (std::vector<std::string>{"", "", ""})) << "a save leaves the recent list";
  // With a name: both write at once.
  Fill(*form->StringGrid1, {0x02});
  form->MenuItem6->UserClick();
  EXPECT_EQ(ReadBytes(Path("s.bin"))[0], 0x02);
  Fill(*form->StringGrid1, {0x03});
  form->ToolButton3->UserClick();
  EXPECT_EQ(ReadBytes(Path("s.bin"))[0], 0x03);
  // Both saves reused s.bin without a dialog, so the count is still the two from above.
  EXPECT_EQ(ui->FileDialogs.size(), 2u);
  // "Guardar Como..." offers the current name.
  SaveAs(Path("t.hex"));
  ASSERT_EQ(ui->FileDialogs.size(), 3u);
  EXPECT_EQ(ui->FileDialogs[2].FileName, Path("s.bin"));
  ExpectRecorded(Path("t.hex"));
  EXPECT_TRUE(IsHexText(ReadBytes(Path("t.hex"))));
  EXPECT_TRUE(ui->Transcript.empty());
}

// Page 1 makes StringGrid2 current. The loaded name goes only to that grid's Hint, and the name
// panel follows whichever page is selected.
TEST_F(FileCommands, EachBufferKeepsItsOwnName) {
  WriteBytes(Path("b2.bin"), {0x22});
  form->PageControl1->UserSelectPage(1);
  Open(Path("b2.bin"));
  EXPECT_EQ(form->StringGrid2->Hint, Path("b2.bin"));
  EXPECT_EQ(form->StringGrid2->Cell(1, 0), "22");
  EXPECT_EQ(form->StringGrid1->Hint, "");
  EXPECT_EQ(form->StringGrid3->Hint, "");
  form->PageControl1->UserSelectPage(0);
  EXPECT_EQ(PanelName(), "");
  form->PageControl1->UserSelectPage(1);
  EXPECT_EQ(PanelName(), Path("b2.bin"));
}

TEST_F(FileCommands, BinaryFileSizesAgainstTheBuffer) {
  constexpr int k24x00 = ItemOf("24x00/01"), kC2051 = ItemOf("AT89C2051"), k24x512 = ItemOf("24x512");
  const auto full = [](int chip) { return static_cast<size_t>(ChipSize(chip)); };
  struct Case {
    int chip;
    size_t size;
    bool fits;
  } cases[] = {{k24x00, full(k24x00), true},
               {k24x00, full(k24x00) + 1, false},
               {kC2051, full(kC2051), true},
               {kC2051, full(kC2051) + 1, false},
               {kC2051, 0, true},
               {kC2051, 100, true},
               {k24x512, full(k24x512), true},
               {k24x512, full(k24x512) + 1, false},
               {k24x512, 70000, false}};
  for (const Case& c : cases) {
    ChooseChip(c.chip);
    ui->Clear();
    // The captions are reset for every case, so each case's recent-list check does not depend on
    // earlier cases.
    form->MenuItem32->SetCaption("r1");
    form->MenuItem33->SetCaption("r2");
    form->MenuItem34->SetCaption("r3");
    // The size also seeds the pattern, so files of different sizes hold different bytes.
    const auto bytes = Pattern(c.size, static_cast<unsigned>(c.size));
    const std::string name = Path("f" + std::to_string(c.size) + ".bin");
    WriteBytes(name, bytes);
    Open(name);
    auto expected = bytes;
    // Even a file that is too big fills the buffer with its first BufferSize bytes. A short file
    // leaves the rest at 0xFF. For the AT89C2051 and a 100-byte file, bytes 0 to 99 come from the
    // file and the remaining bytes are 0xFF. A 70000-byte file on the 24x512 loads its first 65536
    // bytes and shows the message.
    expected.resize(static_cast<size_t>(BufferSize), 0xFF);
    EXPECT_EQ(Buffer(), expected) << c.size;
    if (c.fits) {
      EXPECT_TRUE(ui->Transcript.empty()) << c.size;
      ExpectRecorded(name);
      EXPECT_EQ(Recent(), (std::vector<std::string>{name, "r1", "r2"}));
    } else {
      // A file that does not fit shows the TooBig message, records no name and leaves the recent
      // captions r1, r2, r3 in place.
      EXPECT_EQ(ui->Messages(), std::vector<std::string>{TooBig(name)}) << c.size;
      ExpectRecorded("");
      EXPECT_EQ(Recent(), (std::vector<std::string>{"r1", "r2", "r3"}));
    }
  }
  ChooseChip(kC2051);
  EXPECT_EQ(TooBig("x"), "Lectura incompleta del archivo : x\nEs más grande que " + SizePanel(kC2051));
}

TEST_F(FileCommands, BinaryFilesHoldTheWholeBuffer) {
  for (int chip : {ItemOf("AT89C2051"), ItemOf("24x512")}) {
    ChooseChip(chip);
    const auto bytes = Pattern(static_cast<size_t>(BufferSize), 7);
    Fill(*form->StringGrid1, bytes);
    SaveAs(Path("whole.bin"));
    EXPECT_EQ(ReadBytes(Path("whole.bin")), bytes) << chip;
    form->MenuItemNewClick(nullptr);
    Open(Path("whole.bin"));
    EXPECT_EQ(Buffer(), bytes) << chip;
  }
  // The 24x512's last byte, written as binary and as Intel HEX.
  ChooseChip(15);
  // Row 4095, column 16 is the last byte: column 1 of row 0 holds byte 0, so this cell holds byte
  // 4095 * 16 + 15 = 65535. The check below reads it back both from a binary file and from an
  // Intel HEX file.
  Fill(*form->StringGrid1, std::vector<uint8_t>(65536, 0x5A));
  SaveAs(Path("last.bin"));
  SaveAs(Path("last.hex"));
  for (const char* n : {"last.bin", "last.hex"}) {
    form->MenuItemNewClick(nullptr);
    Open(Path(n));
    EXPECT_EQ(form->StringGrid1->Cell(16, 4095), "5A") << n;
  }
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FileCommands, InvalidHexFileIsReportedAndNotRecorded) {
  // The first record is valid (01 + 00 + 00 + 00 + 11 = 0x12, and 0x12 + 0xEE wraps to 0), so it
  // puts 0x11 at address 0. The second record's checksum does not match, which ends the load.
  WriteText(Path("bad.hex"), ":0100000011EE\n:00000001FE\n");
  form->MenuItem32->SetCaption("r1");
  Open(Path("bad.hex"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Archivo inválido: " + Path("bad.hex")});
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "11") << "what was read before the bad line stays";
  ExpectRecorded("");
  EXPECT_EQ(Recent()[0], "r1");
  // A HEX file too big for the buffer: a byte right after its end.
  WriteText(Path("big.hex"), Record(0, static_cast<uint16_t>(ChipSize(kItemAtStart)), {0xAA}) + "\n");
  Open(Path("big.hex"));
  EXPECT_EQ(ui->Messages().back(), TooBig(Path("big.hex")));
  // A line that does not begin with ":".
  ui->Clear();
  WriteText(Path("nocolon.hex"), ":0100000011EE\n00000001FF\n");
  Open(Path("nocolon.hex"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Archivo inválido: " + Path("nocolon.hex")});
  ExpectRecorded("");
  // A HEX reader error goes to the default error dialog, naming the field, the line and the file.
  ui->Clear();
  WriteText(Path("blank.hex"), ":0100000011EE\n:00000001FF \n");
  Open(Path("blank.hex"));
  // This reader error appears among the errors, not the messages, and the buffer's name is not
  // recorded.
  EXPECT_EQ(ui->Errors(), std::vector<std::string>{"\"F \" no es un número hexadecimal válido (línea 2 de " +
                                                   Path("blank.hex") + ")"});
  EXPECT_TRUE(ui->Messages().empty());
  ExpectRecorded("");
  EXPECT_EQ(Recent()[0], "r1");
}

// A message shows every byte of what it quotes; a byte that is not UTF-8 is written as \xHH, and
// UTF-8 as it is.
TEST_F(FileCommands, MessagesQuoteBytesThatAreNotUtf8Escaped) {
  using namespace std::string_literals;
  struct Case {
    std::string name, text, shown;
  } cases[] = {
      {"nul.hex", ":0\0"s + "000001FF\n", "\"0\\x00\" no es un número hexadecimal válido (línea 1 de "},
      {"ff.hex", ":00000001F\xFF\n", "\"F\\xFF\" no es un número hexadecimal válido (línea 1 de "},
      {"ñ.hex", ":00000001Fñ\n", "\"ñ\" no es un número hexadecimal válido (línea 1 de "},
  };
  // Each case writes a file whose checksum field holds the bytes under test, then opens it. The
  // error must quote those bytes as the strings in shown do.
  for (const Case& c : cases) {
    ui->Clear();
    WriteText(Path(c.name), c.text);
    Open(Path(c.name));
    EXPECT_EQ(ui->Errors(), std::vector<std::string>{c.shown + Path(c.name) + ")"}) << c.name;
  }
  // A file name that is not UTF-8.
  ui->Clear();
  // Content that is not Intel HEX at all. The point is that the message quotes the file name with
  // its non-UTF-8 byte escaped.
  WriteText(Path("bad\xE9.hex"), "x\n");
  Open(Path("bad\xE9.hex"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Archivo inválido: " + Path("bad\\xE9.hex")});
  EXPECT_EQ(Recent()[0], "");
}

TEST_F(FileCommands, BadCellLeavesTheExistingFileAndTheNameAsTheyWere) {
  for (const char* n : {"keep.bin", "keep.hex"}) {
    WriteText(Path(n), "old");
    // A first save with a valid buffer creates the file, writing 0x00 first as binary or ':' first
    // as Intel HEX, and records its name.
    form->StringGrid1->SetCell(1, 0, "00");
    form->SaveFile(Path(n));
    ui->Clear();
    // A cell that is not hexadecimal makes every later save fail before the file on disk is
    // touched. The error text quotes "zz".
    form->StringGrid1->SetCell(3, 2, "zz");
    SaveAs(Path(n));
    ASSERT_EQ(ui->Errors().size(), 1u) << n;
    EXPECT_NE(ui->Errors()[0].find("zz"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path(n))[0], std::string(n) == "keep.bin" ? 0x00 : ':') << n;
    std::filesystem::remove(Path(n));
    // With a name recorded, Guardar writes straight away without a dialog. After the file is
    // removed, this failing save must not create an empty or partial one.
    form->MenuItem6->UserClick();
    EXPECT_FALSE(std::filesystem::exists(Path(n))) << "no file is created: " << n;
    ExpectRecorded(Path(n));
    // A valid cell again, so the next extension's first save succeeds.
    form->StringGrid1->SetCell(3, 2, "FF");
  }
}

// A file that cannot be created or written is reported and its name is not recorded; a name that
// is not a regular file is refused at once, even where writing it would block for ever.
TEST_F(FileCommands, FailedSaveIsReportedAndNotRecorded) {
  ChooseChip(15);  // 24x512: more than a FIFO holds, as binary and as Intel HEX
  std::filesystem::create_symlink("/dev/full", Path("full.bin"));
  std::filesystem::create_symlink("/dev/full", Path("full.hex"));
  std::filesystem::create_directory(Path("dir.bin"));
  std::filesystem::create_directory(Path("dir.hex"));
  MakeFifo("fifo.bin");
  MakeFifo("fifo.hex");
  Fill(*form->StringGrid1, {0x01});
  // ok.bin becomes the recorded name that every failing save below must leave in place, and r1 the
  // first recent caption.
  form->SaveFile(Path("ok.bin"));
  form->MenuItem32->SetCaption("r1");
  const std::string notRegular = "no es un archivo regular (es una FIFO, un dispositivo o un socket)";
  struct Case {
    const char* name;
    std::string reason;
  } cases[] = {
      {"full", notRegular},
      {"dir", "es una carpeta"},
      {"no/such", "la carpeta o el archivo no existe"},
      {"fifo", notRegular},
  };
  for (const Case& c : cases) {
    for (const std::string ext : {".bin", ".hex"}) {
      const std::string name = Path(c.name + ext);
      ui->Clear();
      EXPECT_LT(BytesReadBy([&] { SaveAs(name); }), 1u << 20) << name;
      // The two writers report differently: the Intel HEX one as an error headed "No se puede
      // escribir el archivo", the binary one as a message headed "Error en archivo:". Both end
      // with the same reason.
      if (ext == ".hex") {
        EXPECT_TRUE(ui->Messages().empty()) << name;
        EXPECT_EQ(ui->Errors(), std::vector<std::string>{"No se puede escribir el archivo " + name + ": " + c.reason});
      } else {
        EXPECT_TRUE(ui->Errors().empty()) << name;
        EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error en archivo: " + name + ": " + c.reason});
      }
      ExpectRecorded(Path("ok.bin"));
      EXPECT_EQ(Recent()[0], "r1");
    }
  }
  // The failed saves left the FIFOs, the empty folders and the link to /dev/full as they were.
  for (const char* n : {"fifo.bin", "fifo.hex"}) EXPECT_TRUE(std::filesystem::is_fifo(Path(n))) << n;
  for (const char* n : {"dir.bin", "dir.hex"}) EXPECT_TRUE(std::filesystem::is_empty(Path(n))) << n;
  EXPECT_EQ(std::filesystem::read_symlink(Path("full.bin")), "/dev/full");
}

// A name that ends in a slash names a folder: after a file's name it names nothing. (The save
// dialog adds ".bin" to such a name, which then names nothing for the same reason.)
TEST_F(FileCommands, SaveToANameEndingInASlashIsRefusedForItsReason) {
  // file.bin is a regular file, so "file.bin/" has a part that is not a folder. dir.bin is a
  // folder, so "dir.bin/" is refused because it is one.
  WriteBytes(Path("file.bin"), {9});
  std::filesystem::create_directory(Path("dir.bin"));
  form->SaveFile(Path("ok.bin"));
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"file.bin/", "una parte de la ruta no es una carpeta"},
      {"file.hex/", "una parte de la ruta no es una carpeta"},
      {"dir.bin/", "es una carpeta"},
  };
  WriteBytes(Path("file.hex"), {9});
  for (const Case& c : cases) {
    ui->Clear();
    form->SaveFile(Path(c.name));
    // Without an extension after its last slash, the name is saved as binary.
    EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error en archivo: " + Path(c.name) + ": " + c.reason});
    ExpectRecorded(Path("ok.bin"));
  }
  // Neither file named before the slash was written through.
  for (const char* n : {"file.bin", "file.hex"}) EXPECT_EQ(ReadBytes(Path(n)), std::vector<uint8_t>{9}) << n;
  EXPECT_TRUE(std::filesystem::is_empty(Path("dir.bin")));
}

TEST_F(FileCommands, FailedSaveWithoutPermissionIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
  // The folder would take a new file: the one the user may not write stays all the same.
  WriteBytes(Path("ro.bin"), {9});
  WriteBytes(Path("ro.hex"), {9});
  // Read-only files in a writable folder: the save is refused with "permiso denegado" rather than
  // replacing the file.
  std::filesystem::permissions(Path("ro.bin"), std::filesystem::perms::owner_read);
  std::filesystem::permissions(Path("ro.hex"), std::filesystem::perms::owner_read);
  SaveAs(Path("ro.bin"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error en archivo: " + Path("ro.bin") + ": permiso denegado"});
  SaveAs(Path("ro.hex"));
  EXPECT_EQ(ui->Errors(),
            std::vector<std::string>{"No se puede escribir el archivo " + Path("ro.hex") + ": permiso denegado"});
  for (const char* n : {"ro.bin", "ro.hex"}) EXPECT_EQ(ReadBytes(Path(n)), std::vector<uint8_t>{9}) << n;
  // No new file was left beside the two.
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"ro.bin", "ro.hex"}));
  ExpectRecorded("");
}

// Saving needs only the right to write: a file the user may write but not read is replaced.
TEST_F(FileCommands, SaveIntoAFileWithoutPermissionToReadIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteBytes(Path("wo.bin"), {9, 9, 9});
  // Only write permission. The save succeeds and the name is recorded. Read permission is restored
  // so the check can read the file.
  std::filesystem::permissions(Path("wo.bin"), std::filesystem::perms::owner_write);
  SaveAs(Path("wo.bin"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{});
  ExpectRecorded(Path("wo.bin"));
  std::filesystem::permissions(Path("wo.bin"), std::filesystem::perms::owner_read);
  EXPECT_EQ(ReadBytes(Path("wo.bin")).size(), static_cast<size_t>(ChipSize(kItemAtStart)));
}

// SetUp gives the buffer 0x12 0x34, records mine.bin as an accepted load would (grid Hint and
// panel 2), and sets the first recent caption. ExpectUnchanged can then detect a change to any of
// these.
class FileCommandsOnAFilledBuffer : public FileCommands {
 protected:
  void SetUp() override {
    FileCommands::SetUp();
    Fill(*form->StringGrid1, {0x12, 0x34});
    form->StringGrid1->Hint = "mine.bin";
    form->StatusBar1->SetPanelText(2, "mine.bin");
    form->MenuItem32->SetCaption("r1");
  }
  void ExpectUnchanged(const std::string& what) const {
    EXPECT_EQ(form->StringGrid1->Cell(1, 0), "12") << what;
    EXPECT_EQ(form->StringGrid1->Cell(2, 0), "34") << what;
    EXPECT_EQ(form->StringGrid1->Hint, "mine.bin") << what;
    EXPECT_EQ(PanelName(), "mine.bin") << what;
    EXPECT_EQ(Recent(), (std::vector<std::string>{"r1", "", ""})) << what;
  }
};

// A FIFO, a device, a socket or a folder is refused by both readers before they wait on it or
// touch the buffer.
TEST_F(FileCommandsOnAFilledBuffer, NameThatIsNotARegularFileIsRefusedAtOnceAndChangesNothing) {
  std::vector<std::string> names;
  for (const char* ext : {".hex", ".bin"}) {
    MakeFifo(std::string("fifo") + ext);
    MakeLinkToDevZero(std::string("zero") + ext);
    std::filesystem::create_directory(Path(std::string("dir") + ext));
    MakeSocket(std::string("socket") + ext);
    for (const char* n : {"fifo", "zero", "dir", "socket"}) names.push_back(Path(n + std::string(ext)));
  }
  for (const auto& name : names) {
    ui->Clear();
    EXPECT_LT(BytesReadBy([&] { Open(name); }), 1u << 20) << name;
    // Folders are refused as folders. FIFOs, links to /dev/zero and sockets share the other
    // reason.
    const std::string reason = name.find("/dir.") != std::string::npos
                                   ? "es una carpeta"
                                   : "no es un archivo regular (es una FIFO, un dispositivo o un socket)";
    EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error en archivo: " + name + ": " + reason});
    EXPECT_TRUE(ui->Errors().empty()) << name;
    ExpectUnchanged(name);
  }
}

TEST_F(FileCommandsOnAFilledBuffer, ReadingWithoutPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  for (const char* n : {"noread.bin", "noread.hex"}) {
    // A single ':' in each file. The files are made write-only so that opening them fails on
    // permission.
    WriteBytes(Path(n), {':'});
    std::filesystem::permissions(Path(n), std::filesystem::perms::owner_write);
  }
  // The binary reader changes nothing.
  Open(Path("noread.bin"));
  EXPECT_EQ(ui->Messages(), std::vector<std::string>{"Error en archivo: " + Path("noread.bin") + ": permiso denegado"});
  ExpectUnchanged("noread.bin");
  // The Intel HEX reader has cleared the buffer when its error ends the load.
  ui->Clear();
  Open(Path("noread.hex"));
  EXPECT_EQ(ui->Errors(),
            std::vector<std::string>{"No se puede leer el archivo " + Path("noread.hex") + ": permiso denegado"});
  // After the Intel HEX reader's error, the first cell reads FF. Yet the name is not recorded and
  // the first recent caption stays r1.
  EXPECT_EQ(form->StringGrid1->Cell(1, 0), "FF");
  ExpectRecorded("");
  EXPECT_EQ(Recent()[0], "r1");
}
