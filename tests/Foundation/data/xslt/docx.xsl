<?xml version="1.0" encoding="UTF-8"?>
<!-- A minimal word-processing package: one paragraph per page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="heading"/>
  <xsl:template match="/">
    <ZipPackage>
      <File name="[Content_Types].xml">
        <Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
          <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
          <Default Extension="xml" ContentType="application/xml"/>
          <Override PartName="/word/document.xml"
              ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
        </Types>
      </File>
      <Folder name="_rels">
        <File name=".rels">
          <Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
            <Relationship Id="rId1" Target="word/document.xml"
                Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>
          </Relationships>
        </File>
      </Folder>
      <Folder name="word">
        <File name="document.xml">
          <w:document>
            <w:body>
              <w:p><w:r><w:t><xsl:value-of select="$heading"/></w:t></w:r></w:p>
              <xsl:for-each select="//page">
                <w:p><w:r><w:t><xsl:value-of select="concat(@title, ' ', @url)"/></w:t></w:r></w:p>
              </xsl:for-each>
            </w:body>
          </w:document>
        </File>
      </Folder>
    </ZipPackage>
  </xsl:template>
</xsl:stylesheet>
