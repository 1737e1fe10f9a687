/*
 * Unpacks three parts of the workbook into memory, closes the archive, and only then parses them:
 * shared strings and number formats first, because the sheet's cells refer to both by index. The
 * result is a plain value that is queried by cell reference. A missing zip entry reads as an empty
 * string, so a workbook may lack shared strings, while a sheet part that gives no XML raises an
 * exception.
 */
#pragma once

// Reads an .xlsx file back for the export tests: the cells of the first sheet with their types,
// texts and number formats, and its merged ranges. Inline and shared strings both read.

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

struct TXlsxCell {
  std::string Type;  // "n", "s", "inlineStr", "str" or "b"
  std::string Text;  // the text, or the number as written
  std::string NumberFormat;
};

struct TXlsxSheet {
  std::map<std::string, TXlsxCell> Cells;  // by reference, "A1"
  std::set<std::string> Merges;            // "A2:D2"
  // The pointer leads into the map and is good only while this sheet and the entry live. Null
  // tells an absent cell from an empty one, which Text cannot do.
  const TXlsxCell* At(const std::string& Ref) const {
    const auto it = Cells.find(Ref);
    return it == Cells.end() ? nullptr : &it->second;
  }
  std::string Text(const std::string& Ref) const {
    const TXlsxCell* cell = At(Ref);
    return cell ? cell->Text : std::string();
  }
};

inline std::string ReadZipEntry(unzFile Zip, const char* Name) {
  if (unzLocateFile(Zip, Name, 0) != UNZ_OK) return {};
  if (unzOpenCurrentFile(Zip) != UNZ_OK) throw std::runtime_error(std::string("cannot open ") + Name);
  std::string bytes;
  char buffer[65536];
  // The call returns the count of bytes unpacked and 0 at the end, so an entry larger than the
  // buffer takes several rounds.
  for (int n; (n = unzReadCurrentFile(Zip, buffer, sizeof buffer)) > 0;) bytes.append(buffer, std::size_t(n));
  unzCloseCurrentFile(Zip);
  return bytes;
}

inline TXlsxSheet ReadXlsx(const std::string& File) {
  unzFile zip = unzOpen(File.c_str());
  if (!zip) throw std::runtime_error("not a zip file: " + File);
  const std::string sheetXml = ReadZipEntry(zip, "xl/worksheets/sheet1.xml");
  const std::string stringsXml = ReadZipEntry(zip, "xl/sharedStrings.xml");
  const std::string stylesXml = ReadZipEntry(zip, "xl/styles.xml");
  unzClose(zip);

  pugi::xml_document strings, styles, sheet;
  std::vector<std::string> shared;
  // An item without a direct t child still adds an empty string, which keeps the indexes of the
  // later ones right.
  if (!stringsXml.empty() && strings.load_string(stringsXml.c_str()))
    for (pugi::xml_node si : strings.child("sst").children("si")) shared.push_back(si.child("t").text().get());
  // Ids 0 and 2 are built into the file format and need no numFmt element, so they are seeded
  // here.
  std::map<int, std::string> formats{{0, "General"}, {2, "0.00"}};
  std::vector<int> xfFormats;
  if (styles.load_string(stylesXml.c_str())) {
    for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
      formats[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
    // A cell's s attribute is a position in this list: s="3" picks xfFormats[3], and that id picks
    // the format text.
    for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf"))
      xfFormats.push_back(xf.attribute("numFmtId").as_int());
  }
  if (!sheet.load_string(sheetXml.c_str())) throw std::runtime_error("no sheet in " + File);
  TXlsxSheet out;
  pugi::xml_node root = sheet.child("worksheet");
  for (pugi::xml_node row : root.child("sheetData").children("row"))
    for (pugi::xml_node c : row.children("c")) {
      TXlsxCell cell;
      // By the file format's default, a cell without a t attribute is a number.
      cell.Type = c.attribute("t") ? c.attribute("t").value() : "n";
      // For a shared string, v holds an index; at() throws std::out_of_range when no string has
      // it.
      if (cell.Type == "s")
        cell.Text = shared.at(std::size_t(c.child("v").text().as_int()));
      else if (cell.Type == "inlineStr")
        cell.Text = c.child("is").child("t").text().get();
      else
        cell.Text = c.child("v").text().get();
      // A missing s attribute reads as 0, the first style.
      const int style = c.attribute("s").as_int();
      if (style >= 0 && std::size_t(style) < xfFormats.size()) cell.NumberFormat = formats[xfFormats[std::size_t(style)]];
      out.Cells[c.attribute("r").value()] = cell;
    }
  for (pugi::xml_node m : root.child("mergeCells").children("mergeCell")) out.Merges.insert(m.attribute("ref").value());
  return out;
}
