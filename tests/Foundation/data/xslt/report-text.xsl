<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="heading"/>
  <xsl:param name="limit" select="2"/>
  <xsl:template match="/">
    <xsl:value-of select="$heading"/><xsl:text>&#10;</xsl:text>
    <xsl:for-each select="//page[position() &lt;= $limit]">
      <xsl:value-of select="concat(@url, ',', @title, ',', @status)"/><xsl:text>&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
