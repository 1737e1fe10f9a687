#pragma once

// Master/detail data offered for report output, and the report engine's own interfaces.

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <cstdint>

// Master fields with values, and detail rows with fields. All operations standard.
class ZARU_EXPORT ICanReportOut : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{3D7D391D-D2BD-4149-B729-1A632A29B8D6}");
  using Parent = IInterface;

  virtual std::int32_t GetMasterDataCount() = 0;
  // Name and Caption are text buffers whose lengths are NameLen and CaptionLen.
  virtual void GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                             std::int32_t& CaptionLen) = 0;
  virtual void GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) = 0;
  virtual std::int32_t GetDetailDataCount() = 0;
  virtual void GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                             std::int32_t& CaptionLen) = 0;
  virtual bool FindMainDataItem(const char* Name) = 0;
  virtual bool FindDetailDataItem(const char* Name) = 0;
  virtual void GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) = 0;
  virtual void FirstDetail() = 0;
  virtual void NextDetail() = 0;
  virtual std::int32_t GetDetailItemCount() = 0;
  virtual bool IsDetailValid(std::int32_t Index) = 0;
  virtual std::int32_t GetDetailWidth(std::int32_t Index) = 0;
  virtual void GetReportTitle(char* Buffer, std::int32_t& Len) = 0;

 protected:
  ~ICanReportOut() = default;
};

// Adds blob contents; the parent's operations keep their places.
class ZARU_EXPORT ICanReportOutEx : public ICanReportOut {
 public:
  static constexpr TGUID IID = MakeGUID("{075E5BC4-F500-459B-A09A-E78C279F298C}");
  using Parent = ICanReportOut;

  virtual bool GetMasterDataStream(const char* Name, TStream& Stream) = 0;
  virtual bool GetDetailDataStream(const char* Name, TStream& Stream) = 0;

 protected:
  ~ICanReportOutEx() = default;
};

// IReport and IReportEx belong to a report engine; nothing implements or calls them yet, so only
// their slot counts are fixed.
class ZARU_EXPORT IReport : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{9A3D0A35-6691-4FAC-8103-5FC7AB364BF9}");
  using Parent = IInterface;

  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;

 protected:
  ~IReport() = default;
};

class ZARU_EXPORT IReportEx : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{4E3C9FFD-E8E0-461F-BEE0-4A2BDB6F97BC}");
  using Parent = IInterface;

  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;

 protected:
  ~IReportEx() = default;
};
